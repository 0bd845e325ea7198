// glytab-history import: raw dump files into the history, each file in one
// transaction; a line left out is named with its line number.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "companion/infile.h"
#include "platform/zone.h"
#include "history/check.h"
#include "history/why.h"
#include "historycmd/cmds.h"
#include "historycmd/importfile.h"
#include "historycmd/pctime.h"
#include "platform/printable.h"

static const char Prog[] = "glytab-history";

// The whole file, bounded: a regular file of at most 1 MiB; false, with
// why, when it cannot be read.
static bool ReadBytes(const char* name, std::string* bytes, std::string* why)
{
    return ReadInputFile(name, InputMax, bytes, why);
}

// The whole message passes through PrintableLines here, so callers can put file names and reasons
// into it as they come.
static void Say(FILE* to, const std::string& text) { fputs(PrintableLines(text).c_str(), to); }

// TZ as it was before --tz, put back on the way out.
struct ZoneKept {
    // Tells an unset TZ from an empty one, which the C library treats differently.
    bool had = false;
    std::string value;
    ZoneKept()
    {
        const char* tz = getenv("TZ");
        had = tz != nullptr;
        // A copy, because the text getenv points to may change or go away once setenv replaces TZ.
        value = tz ? tz : "";
    }
    ~ZoneKept()
    {
        if (had)
            setenv("TZ", value.c_str(), 1);
        else
            unsetenv("TZ");
        // Makes the C library take up the restored TZ; changing the environment alone need not do
        // that.
        tzset();
    }
};

// A history that fails its check takes nothing more: what is added to a
// damaged file may be lost with it, or hide the damage.
static bool SoundForWrites(Db& db, FILE* err)
{
    HistCheck c;
    DbResult r = CheckHistory(db, &c);
    if (r.ok() && c.problems.empty())
        return true;
    std::string why = !r.ok()
                          ? HistoryWhy(r)
                          : "the history fails its check (" + std::to_string(c.problems.size()) +
                                (c.problems.size() == 1 ? " problem" : " problems") +
                                ": glytab-history check lists them)";
    Say(err, std::string(Prog) + ": " + HistoryFileName(db) + ": " + why + "; nothing imported\n");
    return false;
}

static int Import(Db& db, int nfiles, char** files, FILE* out, FILE* err)
{
    if (!SoundForWrites(db, err))
        return HistDbFailed;
    std::string pcTime = PcTimeText(HistoryNow());
    int status = HistDone;
    for (int k = 0; k < nfiles; ++k) {
        std::string name = files[k];
        std::string pre = std::string(Prog) + ": " + name;
        std::string bytes, why;
        if (!ReadBytes(files[k], &bytes, &why)) {
            Say(err, pre + ": " + why + "\n");
            status = std::max(status, int(HistBadInput));
            continue;
        }
        FileImport f = ImportBytes(db, name, bytes, pcTime);
        if (f.status == HistBadInput) {
            Say(err, pre + (why = f.why, why[0] >= '0' && why[0] <= '9' ? ":" : ": ") + why + "\n");
            status = std::max(status, int(HistBadInput));
            continue;
        }
        if (f.status == HistDbFailed) {
            int rest = nfiles - k - 1;
            std::string left = rest ? " and the " + std::to_string(rest) + " after it" : "";
            Say(err, std::string(Prog) + ": " + HistoryFileName(db) + ": " + HistoryWhy(f.result) +
                         "; " + name + left + " not imported\n");
            return HistDbFailed;
        }
        int lines = 0;
        for (const DumpReadErr& e : f.errors) {
            if (e.line) {
                Say(err, pre + ":" + std::to_string(e.line) + ": " + e.what + "\n");
                ++lines;
            } else {
                Say(err, pre + ": " + e.what + "\n");
            }
        }
        if (lines)
            Say(err, pre + ": " + std::to_string(lines) + (lines == 1 ? " line" : " lines") +
                         " left out\n");
        Say(out, name + ": " + std::to_string(f.count) + " records, " + std::to_string(f.fresh) +
                     " new" + (f.before ? " (imported before)" : "") + "\n");
        fflush(out); // each line says a file is in, even if the import is stopped
        status = std::max(status, f.status);
    }
    return status;
}

int CmdImport(Db& db, int argc, char** argv, FILE* out, FILE* err)
{
    const char* zone = nullptr;
    int i = 0;
    for (; i < argc && argv[i][0] == '-' && argv[i][1]; ++i) {
        const char* a = argv[i];
        if (!strcmp(a, "--")) {
            ++i;
            break;
        }
        if (!strcmp(a, "--tz") && i + 1 < argc && argv[i + 1][0]) {
            zone = argv[++i];
        } else if (!strncmp(a, "--tz=", 5) && a[5]) {
            zone = a + 5;
        } else {
            return HistUsage(err, !strncmp(a, "--tz", 4)
                                      ? "import: --tz needs a zone"
                                      : "import: unknown option " + std::string(a));
        }
    }
    if (i >= argc)
        return HistUsage(err, "import: no file given");
    ZoneKept kept;
    std::string why;
    if (zone && !UseZone(zone, &why)) {
        Say(err, std::string(Prog) + ": " + why + "\n");
        return HistBadInput;
    }
    return Import(db, argc - i, argv + i, out, err);
}
