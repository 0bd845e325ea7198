// dump: the meter's memory downloaded and verified, written as glytab's F
// writes it (or as glytab-export's CSV or JSON), and added to the history.
#include "cmds.h"
#include "clocktext.h"
#include "history/pctime.h"
#include "run.h"
#include "session.h"

#include "base/settings.h"
#include "dump/buffer.h"
#include "dump/dumpline.h"
#include "dump/fields.h"
#include "dump/files.h"
#include "export/load.h"
#include "export/write.h"
#include "history/add.h"
#include "history/open.h"
#include "meter/clockread.h"
#include "meter/detect.h"
#include "platform/clock.h"
#include "platform/dosfile.h"
#include "platform/safefile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unistd.h>

bool ParseDump(const Args& a, DumpOpts* o, std::string* why)
{
    for (size_t i = 0; i < a.size(); ++i) {
        std::string s = a[i];
        std::string v;
        bool hasV = false;
        std::string name = s;
        // "--format=csv" is split into the name and value that "--format csv" would give, so both
        // forms share the checks below. A repeated option overrides the earlier one.
        if (s.rfind("--format=", 0) == 0) {
            name = "--format";
            v = s.substr(9);
            hasV = true;
        }
        if (name == "-o" || name == "--format") {
            if (!hasV) {
                if (i + 1 >= a.size()) {
                    *why = name + " needs a value";
                    return false;
                }
                v = a[++i];
            }
            if (name == "-o") {
                if (v.empty()) {
                    *why = "-o needs a file name";
                    return false;
                }
                o->file = v;
            } else if (v == "raw") {
                o->format = DumpOpts::Raw;
            } else if (v == "csv") {
                o->format = DumpOpts::Csv;
            } else if (v == "json") {
                o->format = DumpOpts::Json;
            } else {
                *why = "--format takes raw, csv or json, not " + v;
                return false;
            }
        } else if (s == "--no-history") {
            o->noHistory = true;
        } else {
            *why = "dump: unknown argument: " + s;
            return false;
        }
    }
    return true;
}

namespace {

// The dump as the dump menu's F writes it: WriteDump into a scratch
// folder of its own, read back.
bool RawText(std::string* text)
{
    const char* tmp = getenv("TMPDIR");
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/glytab-meter-XXXXXX";
    // mkdtemp writes the real name over the X's in dir, so the path may be built only afterwards.
    if (!mkdtemp(dir.data())) {
        Say("can't make a scratch folder in %s: %s", tmp && *tmp ? tmp : "/tmp", strerror(errno));
        return false;
    }
    std::string path = dir + "/glytab.dmp";
    int err = SafeOpen(&DumpOut, path.c_str());
    bool ok = err == 0;
    if (!ok) {
        Say("%s: %s", path.c_str(), strerror(err));
    } else {
        int keep = Settings.dump;
        // WriteDump runs with this setting at 0, and the user's own value is put back right after
        // it.
        Settings.dump = 0;
        WriteDump(); // a failure is told on its message screen
        Settings.dump = keep;
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        // WriteDump's success is judged by its file: one that cannot be opened or is empty makes
        // the dump fail.
        ok = in.good() || in.eof();
        *text = s.str();
        ok = ok && !text->empty();
        // The folder must be empty before rmdir can remove it.
        unlink(path.c_str());
    }
    rmdir(dir.c_str());
    return ok;
}

bool Converted(const std::string& raw, int format, std::string* text)
{
    // The stream reads raw's own bytes without a copy, so raw must outlive it. The cast is
    // harmless as the mode is read only, and RawText has already refused an empty text.
    FILE* in = fmemopen(const_cast<char*>(raw.data()), raw.size(), "r");
    if (!in) {
        Say("no memory for the dump");
        return false;
    }
    ExpDump dump;
    std::string why;
    int r = LoadDump(in, OrderNone, &dump, &why);
    fclose(in);
    // A single line left out is a failure as well, so no partial CSV or JSON is written.
    if (r != LoadOk) {
        // a verified download always loads; say what did not
        Say("the dump could not be converted: %s",
            r == LoadFailed ? why.c_str() : "a line was left out");
        return false;
    }
    if (format == DumpOpts::Csv) {
        *text = CsvText(dump);
    } else {
        std::string left;
        *text = JsonText(dump, &left);
        // What JSON could not take is told to the user, but the conversion still counts as done.
        if (!left.empty())
            Say("not in the JSON: %s", left.c_str());
    }
    return true;
}

// The file replaced only when it is whole.
bool WriteFile(const std::string& name, const std::string& text)
{
    // Zeroed because SafeAbandon is given it even when SafeOpen fails.
    SafeFile f{};
    int err = SafeOpen(&f, name.c_str());
    // A write that fails without leaving an error number is reported as EIO, since 0 would lead on
    // to the commit.
    if (err == 0 && SafeWrite(&f, text.data(), int(text.size())) != 0)
        err = f.err ? f.err : EIO;
    if (err == 0)
        err = SafeCommit(&f);
    else
        SafeAbandon(&f);
    if (err) {
        // DosNotFile is not an errno value, so strerror has no words for it.
        Say("can't write %s: %s", name.c_str(), err == DosNotFile ? "not a file" : strerror(err));
        return false;
    }
    return true;
}

// The meter's clock after the download, for the history's offset.
void ReadMeterClock(HistDownload* d, time_t pcNow)
{
    DumpHdrRec h{};
    // The clock's date is read in the order the dump's own header names, which saves asking the
    // meter again.
    int order = ReadDumpHdr(DumpBuffer.Lines[0], &h) ? HdrDateOrder(h.DateFmt) : OrderNone;
    char buf[256];
    SessionTouch();
    // A clock that cannot be read is no error: the download goes into the history without an
    // offset.
    if (!WaitMeter(1) || !ReadClockReply(buf, sizeof buf))
        return;
    if (!ClockOffset(buf, order, pcNow, &d->clockOffset))
        return;
    // Set last, so hasClock is true only with an offset that was worked out.
    d->hasClock = true;
    d->meterClock = buf;
}

} // namespace

int RunDump(const DumpOpts& o, FILE* out)
{
    // Everything below works from DumpBuffer, which is complete only when this succeeds.
    int st = Download();
    if (st != MeterDone)
        return st;
    // Taken once, right after the download, and used both as its time and for the clock's offset.
    time_t now = ClkTime();
    HistPlace place = HistoryFromEnv();
    bool history = !o.noHistory && !place.off;
    HistDownload d;
    d.header = DumpBuffer.Lines[0];
    for (int i = 1; i < DumpBuffer.Count; ++i)
        d.lines.push_back(DumpBuffer.Lines[i]);
    d.profile = DumpBuffer.DumpMeter == MeterProfile;
    d.pcTime = PcTimeText(now);
    // Done before the conversion and the writing: the time they take would otherwise be counted
    // into the offset.
    if (history)
        ReadMeterClock(&d, now);

    std::string raw, text;
    if (!RawText(&raw))
        return MeterBadDump;
    if (o.format == DumpOpts::Raw)
        text = raw;
    else if (!Converted(raw, o.format, &text))
        return MeterBadDump;
    if (o.file.empty()) {
        // The stream is buffered, so a full disk may show only at the flush.
        if (fwrite(text.data(), 1, text.size(), out) != text.size() || fflush(out) != 0) {
            Say("error writing the output");
            return MeterBadDump;
        }
    } else if (!WriteFile(o.file, text)) {
        return MeterBadDump;
    }

    // The output is already written here, so trouble with the history cannot cost the user the
    // dump, though the exit status still tells of it.
    if (!history)
        return MeterDone;
    if (!place.error.empty()) {
        Say("history: %s", place.error.c_str());
        return MeterBadDump;
    }
    Db db;
    DbResult r = MakeHistoryFolder(place);
    // Each step runs only if the one before succeeded, and r keeps the first failure for the
    // message below.
    if (r.ok())
        r = OpenHistory(db, place.path);
    HistAdded added;
    if (r.ok()) {
        added = AddDownload(db, d);
        r = added.result;
    }
    if (!r.ok()) {
        Say("history %s: %s", place.path.c_str(), r.message.c_str());
        return MeterBadDump;
    }
    return MeterDone;
}
