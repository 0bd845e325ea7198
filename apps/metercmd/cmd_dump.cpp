// dump: the meter's memory downloaded and verified, written as glytab's F
// writes it (or as glytab-export's CSV or JSON) from the buffer's lines,
// and added to the history by the dump menu's own archiving.
#include "cmds.h"
#include "run.h"
#include "session.h"

#include "base/settings.h"
#include "dump/buffer.h"
#include "dump/fields.h"
#include "export/load.h"
#include "export/write.h"
#include "history/add.h"
#include "history/open.h"
#include "menus/archive.h"
#include "platform/dosfile.h"
#include "platform/safefile.h"

#include <cerrno>
#include <cstring>

bool ParseDump(const Args& a, DumpOpts* o, std::string* why)
{
    for (size_t i = 0; i < a.size(); ++i) {
        std::string s = a[i];
        std::string v;
        bool hasV = false;
        std::string name = s;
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

// The lines as the export writes them.
bool Converted(MeterSession& s, const std::vector<std::string>& lines, int format,
               std::string* text)
{
    ExpDump dump;
    std::string why;
    int r = LoadDumpLines(lines, OrderNone, true, &dump, &why);
    if (r != LoadOk) {
        // a verified download always loads; say what did not
        Say(s, "the dump could not be converted: %s",
            r == LoadFailed ? why.c_str() : "a line was left out");
        return false;
    }
    if (format == DumpOpts::Csv) {
        *text = CsvText(dump);
    } else {
        std::string left;
        *text = JsonText(dump, &left);
        if (!left.empty())
            Say(s, "not in the JSON: %s", left.c_str());
    }
    return true;
}

// The file replaced only when it is whole.
bool WriteFile(MeterSession& s, const std::string& name, const std::string& text)
{
    SafeFile f{};
    int err = SafeOpen(&f, name.c_str());
    if (err == 0 && SafeWrite(&f, text.data(), int(text.size())) != 0)
        err = f.err ? f.err : EIO;
    if (err == 0)
        err = SafeCommit(&f);
    else
        SafeAbandon(&f);
    if (err) {
        Say(s, "can't write %s: %s", name.c_str(),
            err == DosNotFile ? "not a file" : strerror(err));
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
    std::vector<std::string> lines = RawLines();
    std::string text;
    if (o.format == DumpOpts::Raw) {
        for (const std::string& l : lines)
            text += l + "\r\n";
    } else if (!Converted(s, lines, o.format, &text)) {
        return MeterBadDump;
    }
    if (o.file.empty()) {
        if (fwrite(text.data(), 1, text.size(), out) != text.size() || fflush(out) != 0) {
            Say(s, "error writing the output");
            return MeterBadDump;
        }
    } else if (!WriteFile(s, o.file, text)) {
        return MeterBadDump;
    }

    HistPlace place = HistoryFromEnv();
    if (o.noHistory || place.off)
        return MeterDone;
    if (!place.error.empty()) {
        Say(s, "history: %s", place.error.c_str());
        return MeterBadDump;
    }
    // the archiving of the dump menu's downloads, with the meter's clock
    HistAdded added = ArchiveDownload(SessionAsk(s), place);
    if (!added.result.ok()) {
        Say(s, "history %s: %s", place.path.c_str(), added.result.message.c_str());
        return MeterBadDump;
    }
    return MeterDone;
}
