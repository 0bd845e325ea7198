/*
 * Builds or reads dump texts, stores them in a history database and runs the history and export
 * programs in-process with their output caught in strings. A TestDump holds a header and record
 * lines in stored form; ReadTestDump and MakeDump produce one, DumpFileText turns it back into
 * file text and AddTestDownload hands it to AddDownload.
 */
#include "histfill.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

#include "dump/dumpline.h"
#include "export/run.h"
#include "history/add.h"
#include "historycmd/run.h"
#include "support/fixture.h"

std::string ExportFixture(const char* name) { return FixturePath(std::string("export/") + name); }

TestDump ReadTestDump(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    TestDump d;
    std::string line;
    while (std::getline(f, line)) {
        // getline splits at LF, so the CR of a CR LF file is still there and would get into the
        // stored text.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind("TTL:", 0) == 0)
            continue;
        // Blank lines before the header leave it empty and so are passed over; after the header
        // they are kept as record lines.
        if (line == "PROFILE:")
            d.profile = true;
        else if (d.header.empty())
            d.header = line;
        else
            d.lines.push_back(line);
    }
    // stored as the dump buffer keeps them: a leading line letter and one
    // blank after it dropped
    char letter = d.profile ? 'I' : 'P';
    for (std::string& l : d.lines)
        if (!l.empty() && l[0] == letter)
            l.erase(0, l.size() > 1 && l[1] == ' ' ? 2 : 1);
    return d;
}

std::string DumpFileText(const TestDump& d)
{
    std::string s = d.profile ? "PROFILE:\r\n" : "";
    s += d.header + "\r\n";
    for (const std::string& l : d.lines)
        s += l + "\r\n";
    return s;
}

std::string WithSum(char letter, const std::string& text, int index)
{
    char sum[8];
    // The sum covers the text without the blank that joins the two.
    snprintf(sum, sizeof sum, " %04X", DumpSumFor(letter, text.c_str(), int(text.size()), index));
    return text + sum;
}

TestDump MakeDump(const char* serial, const char* dateFmt, const std::vector<std::string>& recs)
{
    TestDump d;
    char hdr[128];
    snprintf(hdr, sizeof hdr,
             " %03d,\"%s\",\"ENGL.  \",\"%s\",\"24:00 \",\"MG/DL \",\"000\",\"0000\"",
             int(recs.size()), serial, dateFmt);
    d.header = WithSum('P', hdr, 0);
    for (const std::string& r : recs)
        d.lines.push_back(WithSum('P', r, 1));
    return d;
}

void AddTestDownload(Db& db, const TestDump& d, const char* pcTime, const int64_t* offset)
{
    HistDownload h;
    h.header = d.header;
    h.lines = d.lines;
    h.profile = d.profile;
    h.pcTime = pcTime;
    if (offset) {
        h.hasClock = true;
        h.meterClock = "F \"THU\",\"03/05/09\",\"10:00:00   \"";
        h.clockOffset = *offset;
    }
    HistAdded a = AddDownload(db, h);
    // A failed ASSERT returns from this helper, not from the test that called it.
    ASSERT_TRUE(a.result.ok()) << a.result.message;
}

static std::vector<char*> Argv(const char* prog, std::vector<std::string>& args)
{
    std::vector<char*> v{const_cast<char*>(prog)};
    for (std::string& a : args)
        v.push_back(a.data());
    // The pointers reach into args, which must outlive v and stay unchanged. The closing null is
    // not an argument, so callers pass size() - 1.
    v.push_back(nullptr);
    return v;
}

RunOut RunHist(const std::string& db, const std::vector<std::string>& args)
{
    std::vector<std::string> all{"--db", db};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv = Argv("glytab-history", all);
    char *ob = nullptr, *eb = nullptr;
    size_t on = 0, en = 0;
    FILE* out = open_memstream(&ob, &on);
    FILE* err = open_memstream(&eb, &en);
    RunOut r;
    r.status = RunHistory(int(argv.size() - 1), argv.data(), out, err);
    // Closing flushes the stream and settles the buffer's address and size, so it comes before the
    // assigns; the buffers are then ours to free.
    fclose(out);
    fclose(err);
    r.out.assign(ob, on);
    r.err.assign(eb, en);
    free(ob);
    free(eb);
    return r;
}

RunOut RunExp(const std::vector<std::string>& args)
{
    std::vector<std::string> all = args;
    std::vector<char*> argv = Argv("glytab-export", all);
    RunOut r;
    r.status = RunExport(int(argv.size() - 1), argv.data(), &r.out, &r.err);
    return r;
}

void WriteText(const std::string& path, const std::string& text) { PutFile(path, text); }

std::string ReadText(const std::string& path) { return FileBytes(path); }
