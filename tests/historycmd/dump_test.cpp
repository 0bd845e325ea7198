// glytab-history dump: a raw dump file that the dump menu's R reads back
// to the same records, its header's count and checksum right; too many
// readings for the dump buffer refused with no file written.
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

#include "dump/buffer.h"
#include "dump/dumpline.h"
#include "dump/files.h"
#include "history/open.h"
#include "histfill.h"
#include "platform/dosfile.h"
#include "support/scen.h"

namespace {

using HistDump = DumpScen;

struct Hist {
    std::string path;
    Db db;
    explicit Hist(const std::string& p) : path(p) { EXPECT_TRUE(OpenHistory(db, path).ok()); }
    RunOut Run(std::vector<std::string> args) { return RunHist(path, args); }
};

// The dump menu's R on the file: the buffer's lines, header first.
std::vector<std::string> ReadBack(const std::string& file)
{
    std::vector<std::string> lines;
    DumpIn = DosOpen(file.c_str(), "r");
    if (!DumpIn)
        return lines;
    ReadDump();
    for (int i = 0; i < DumpBuffer.Count; ++i)
        lines.push_back(DumpBuffer.Lines[i]);
    return lines;
}

TEST_F(HistDump, ReadsBackAsTheDownloadWas)
{
    for (const char* name : {"ot_mdy_ampm.dmp", "pr_mdy_ampm_mgdl.dmp", "one_minute.dmp"}) {
        SCOPED_TRACE(name);
        Restart();
        std::string db = dir + "/" + name + ".sqlite";
        Hist h(db);
        TestDump d = ReadTestDump(ExportFixture(name));
        AddTestDownload(h.db, d, "2026-12-25T17:05:09+01:00");
        std::string serial = d.header.substr(d.header.find('"') + 1);
        serial = serial.substr(0, serial.find('"'));
        RunOut r = h.Run({"dump", "--meter", serial, "-o", "back.dmp"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "back.dmp: " + std::to_string(d.lines.size()) + " records\n");
        // the file is the download's again (these headers' counts were right)
        EXPECT_EQ(ReadText("back.dmp"), DumpFileText(d));

        std::vector<std::string> got = ReadBack("back.dmp");
        EXPECT_EQ(TestKeysLeft(), 0);
        ASSERT_EQ(got.size(), d.lines.size() + 1);
        EXPECT_EQ(DumpBuffer.Expected + 1, DumpBuffer.Count); // no "Dump length incorrect"
        EXPECT_EQ(DumpBuffer.LineLetter, d.profile ? 'I' : 'P');
        for (size_t i = 0; i < d.lines.size(); ++i)
            EXPECT_EQ(got[i + 1], d.lines[i]);
        char detail[64];
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(CheckLineSum(got[i].c_str(), int(got[i].size()), int(i),
                                   DumpBuffer.LineLetter, detail),
                      0)
                << got[i];
    }
}

// Readings on the days of March 2026, newest first, n a day at hours 0-n.
TestDump March(int perDay)
{
    std::vector<std::string> recs;
    for (int d = 31; d >= 1; --d)
        for (int k = perDay - 1; k >= 0; --k) {
            char t[80];
            snprintf(t, sizeof t, "\"MON\",\"03/%02d/26\",\"%02d:%02d:00   \",\"  %3d \", 00", d,
                     k / 60, k % 60, 100 + k);
            recs.push_back(t);
        }
    return MakeDump("OT77", " M.D.Y.  ", recs);
}

TEST_F(HistDump, DatesChooseAndTheCountIsRight)
{
    Hist h(dir + "/h.sqlite");
    TestDump all = March(10); // 310 readings in one history, more than a dump holds
    TestDump a = all, b = all;
    a.lines.assign(all.lines.begin() + 150, all.lines.end());
    b.lines.assign(all.lines.begin(), all.lines.begin() + 160);
    a.header = MakeDump("OT77", " M.D.Y.  ", std::vector<std::string>(a.lines.size())).header;
    b.header = MakeDump("OT77", " M.D.Y.  ", std::vector<std::string>(b.lines.size())).header;
    AddTestDownload(h.db, a, "2026-03-16T09:00:00+01:00");
    AddTestDownload(h.db, b, "2026-04-01T09:00:00+01:00");

    RunOut many = h.Run({"dump", "--meter", "OT77", "-o", "many.dmp"});
    EXPECT_EQ(many.status, 2);
    EXPECT_EQ(many.err, "glytab-history: dump: 310 readings of meter OT77, more than a dump "
                        "holds (255): choose fewer with --since\n");
    EXPECT_EQ(access("many.dmp", F_OK), -1);
    EXPECT_EQ(access((dir + "/many.dmp").c_str(), F_OK), -1);

    RunOut some = h.Run({"dump", "--meter", "OT77", "--since", "2026-03-10", "--until",
                         "2026-03-20", "-o", "some.dmp"});
    ASSERT_EQ(some.status, 0) << some.err;
    std::vector<std::string> got = ReadBack("some.dmp");
    EXPECT_EQ(TestKeysLeft(), 0);
    ASSERT_EQ(got.size(), 111u);
    EXPECT_EQ(DumpBuffer.Expected, 110);
    // 20 March down to 10 March, as the one dump of them all lists them
    for (size_t i = 1; i < got.size(); ++i)
        EXPECT_EQ(got[i], all.lines[(31 - 20) * 10 + i - 1]);
    EXPECT_EQ(got[0].substr(0, 4), " 110");
}

TEST_F(HistDump, BadUsage)
{
    Hist h(dir + "/h.sqlite");
    AddTestDownload(h.db, ReadTestDump(ExportFixture("ot_mdy_ampm.dmp")), "2026-12-25T17:05:09");
    for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
             {"dump", "-o", "x.dmp"},
             {"dump", "--meter", "OT20341157"},
             {"dump", "--meter", "NOSUCH", "-o", "x.dmp"},
             {"dump", "--meter", "OT20341157", "--since", "March", "-o", "x.dmp"},
             {"dump", "--meter", "OT20341157", "--csv", "-o", "x.dmp"},
         }) {
        RunOut r = h.Run(args);
        EXPECT_EQ(r.status, 2) << args[1];
        EXPECT_NE(r.err, "");
    }
    EXPECT_EQ(access("x.dmp", F_OK), -1);
}

} // namespace
