// dump: the meter's memory downloaded and verified, written as glytab's F
// writes it (or as glytab-export's CSV or JSON, at the readings' true
// time) from the buffer's lines, and added to the history as the dump
// menu's archiving adds it.
#include "cmds.h"
#include "run.h"
#include "session.h"

#include "base/settings.h"
#include "companion/options.h"
#include "companion/output.h"
#include "dump/buffer.h"
#include "dump/dumpline.h"
#include "dump/fields.h"
#include "export/dumpfile.h"
#include "export/filelist.h"
#include "history/add.h"
#include "history/pctime.h"
#include "menus/archive.h"
#include "meter/exchange.h"
#include "meter/ops.h"
#include "platform/clock.h"

bool ParseDump(const Args& a, DumpOpts* o, std::string* why)
{
    std::vector<char*> argv = ArgvOf(a);
    int argc = int(argv.size());
    for (int i = 0; i < argc; ++i) {
        bool m;
        const char* v;
        if ((v = OptValue(argc, argv.data(), &i, "-o", &m)), m) {
            if (!v || !*v) {
                *why = "-o needs a file name";
                return false;
            }
            o->file = v;
        } else if ((v = OptValue(argc, argv.data(), &i, "--format", &m)), m) {
            std::string f = v ? v : "";
            if (f == "raw")
                o->format = DumpOpts::Raw;
            else if (f == "csv")
                o->format = DumpOpts::Csv;
            else if (f == "json")
                o->format = DumpOpts::Json;
            else {
                *why = v ? "--format takes raw, csv or json, not " + f : "--format needs a value";
                return false;
            }
        } else if (a[i] == "--no-history") {
            o->noHistory = true;
        } else if (a[i] == "--meter-time") {
            o->meterTime = true;
        } else {
            *why = "dump: unknown argument: " + a[i];
            return false;
        }
    }
    return true;
}

namespace {

// The raw dump file's lines as the dump menu's F writes them (in raw
// form), without their line ends: the title, the model's line, the
// buffer's lines.
std::vector<std::string> RawLines()
{
    std::vector<std::string> lines;
    if (Settings.GraphTitle[0] && Settings.ttlIO == 0)
        lines.push_back(std::string("TTL:") + Settings.GraphTitle);
    if (DumpBuffer.DumpMeter == MeterProfile)
        lines.push_back("PROFILE:");
    for (int i = 0; i < DumpBuffer.Count; ++i)
        lines.push_back(DumpBuffer.Lines[i]);
    return lines;
}

// The verified download as the history takes it, with the meter's clock
// read after it when readClock.
HistDownload Record(MeterSession& s, bool readClock)
{
    MeterAsk a = SessionAsk(s);
    return DownloadRecord(a, readClock);
}

// The lines as the export writes them, each reading at its true time (the
// meter's plus the offset of the clock read after this download) unless
// meterTime.
bool Converted(MeterSession& s, const std::vector<std::string>& lines, int format, bool meterTime,
               const HistDownload& d, std::string* text)
{
    DumpReadings dump;
    std::string why;
    int r = ReadDumpLines(lines, OrderNone, true, &dump, &why);
    if (r != LoadOk) {
        // a verified download always reads; say what did not
        Say(s, "the dump could not be converted: %s",
            r == LoadFailed       ? why.c_str()
            : dump.errors.empty() ? "a line was left out"
                                  : dump.errors[0].what.c_str());
        return false;
    }
    // the writers write the meter's own times: each is moved to its true one
    int64_t offset = d.hasClock && !meterTime ? TrueOffset(d.clockOffset) : 0;
    for (Reading& rd : dump.readings) {
        rd.hasOffset = offset != 0;
        rd.offset = offset;
        rd.meter = ReadingTime(rd, false);
        rd.hasOffset = false;
        rd.offset = 0;
    }
    if (format == DumpOpts::Csv) {
        *text = CsvOfReadings(dump.readings);
    } else {
        std::string left;
        *text = JsonOfReadings(dump.readings, &left);
        if (!left.empty())
            Say(s, "not in the JSON: %s", left.c_str());
    }
    return true;
}

// The file (or the standard output) written whole, or left as it was.
bool Write(MeterSession& s, const std::string& name, FILE* out, const std::string& text)
{
    Output o;
    std::string why;
    const char* shown = name.empty() ? "the standard output" : name.c_str();
    if (!OutputOpen(&o, name.empty() ? "-" : name.c_str(), out, false, &why)) {
        Say(s, "can't write %s: %s", shown, why.c_str());
        return false;
    }
    if (!OutputText(&o, text) || !OutputClose(&o, &why)) {
        OutputAbandon(&o);
        Say(s, "can't write %s: %s", shown, why.empty() ? "write error" : why.c_str());
        return false;
    }
    return true;
}

} // namespace

int RunDump(MeterSession& s, const DumpOpts& o, FILE* out)
{
    int st = Download(s);
    if (st != MeterDone)
        return st;
    std::string path, why;
    int place = o.noHistory ? MeterDone : HistoryOn(&path, &why);
    bool history = !o.noHistory && place != HistoryIsOff;
    // the true time needs the clock as much as the history does
    HistDownload d = Record(s, history || o.format != DumpOpts::Raw);
    std::vector<std::string> lines = RawLines();
    std::string text;
    if (o.format == DumpOpts::Raw) {
        for (const std::string& l : lines)
            text += l + "\r\n";
    } else if (!Converted(s, lines, o.format, o.meterTime, d, &text)) {
        return MeterBadDump;
    }
    if (!Write(s, o.file, out, text))
        return MeterBadDump;
    std::string where = o.file.empty() ? "" : " to " + o.file;
    int records = int(d.lines.size());
    if (!history) {
        Summary(s, "dump: %d records from %s%s", records, SessionPort(s).c_str(), where.c_str());
        return MeterDone;
    }
    if (place != MeterDone) {
        Say(s, "history: %s", why.c_str());
        return MeterBadDump;
    }
    HistPlace p;
    p.path = path;
    HistAdded added = ArchiveTo(p, d);
    if (!added.result.ok()) {
        Say(s, "history %s: %s", path.c_str(), added.result.message.c_str());
        return MeterBadDump;
    }
    Summary(s, "dump: %d records from %s%s, %d new in the history %s", records,
            SessionPort(s).c_str(), where.c_str(), added.fresh, path.c_str());
    return MeterDone;
}
