// glytab-metersim's options: model, readings, settings, formats, faults,
// speed, and where the pty and the log go.
#include "options.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

// Turns the command line into a configured meter and a set of serving options, in passes whose
// order matters. The first pass finds --run and hides what follows it, the second picks the model
// and resets the meter to it, and the third applies the remaining options in turn through small
// value parsers that report failure by returning false. A readings file is loaded last, into a
// copy of the meter, so that explicit options can be kept over what the file brings. Errors are
// written to stderr, and the return code tells the caller whether to serve.
static const char Usage[] =
    "usage: glytab-metersim [options]\n"
    "Serves a simulated One Touch II or Profile meter on a new pty.\n"
    "The pty's path is printed on the first line of standard output.\n"
    "  --model onetouch|profile   meter model (onetouch)\n"
    "  --pty-link PATH            make PATH a symlink to the pty (removed at exit)\n"
    "  --log FILE                 command and state log (default: standard error)\n"
    "  --quiet                    no log\n"
    "  --readings FILE            readings: the simulator's text format or a raw dump file\n"
    "                             (a regular file of at most 1 MiB)\n"
    "  --empty                    no readings\n"
    "  --serial TEXT              serial number (at most 14 characters)\n"
    "  --clock now|'mm/dd/yy hh:mm:ss'   meter clock at start (now)\n"
    "  --lang C                   language character 0-9, A-H, J (0 English)\n"
    "  --date mdy|dmy  --time ampm|24  --units mgdl|mmol   display formats\n"
    "  --dump-date F  --dump-time F  --dump-units F   Profile: formats of its dumps\n"
    "  --speed BAUD               the meter's speed (9600)\n"
    "  --no-speed-check           never garble when the pty's speed differs\n"
    "  --fault NAME[=N]           cksum=LINE count=DELTA cut=N noise=N long=LINE\n"
    "                             longidle silent drop=N echo   (repeatable; N from\n"
    "                             -99999 to 99999)\n"
    "                             unplug=N[,MS]: the pty goes away after N records of a\n"
    "                             dump (0: as soon as the program takes the line) and\n"
    "                             comes back at the same link after MS ms (default never,\n"
    "                             at most a day)\n"
    "  --run PROGRAM [ARGS...]    last option: run PROGRAM with GLYTAB_COM1 set to the pty\n"
    "                             and end when it ends (with its status); no log unless --log\n"
    "  -h, --help                 this text\n"
    "  --version                  the version\n";

// Matches v, ignoring case, against two spellings: a stores 0 and b stores 1. Other text leaves
// *out as it was and returns false.
static bool Fmt(const char* v, const char* a, const char* b, int* out)
{
    if (!strcasecmp(v, a))
        *out = 0;
    else if (!strcasecmp(v, b))
        *out = 1;
    else
        return false;
    return true;
}

// A decimal number within lo..hi; anything else, a number too long for an
// int included, is refused rather than cut down to one.
static bool Int(const char* v, int* out, long lo = INT_MIN, long hi = INT_MAX)
{
    char* end;
    // strtol reports overflow through errno but does not clear it on success, so an old ERANGE
    // would otherwise refuse a good number.
    errno = 0;
    long x = strtol(v, &end, 10);
    // The test of *v catches empty text, which strtol reads as 0, and *end catches trailing
    // characters, as in "12x". *out is written after these tests pass, so a caller's default
    // survives a refusal.
    if (!*v || *end || errno == ERANGE || x < lo || x > hi)
        return false;
    *out = (int)x;
    return true;
}

// Fault numbers: line and record numbers, a count and noise bytes. Five
// digits are more than a 1 MiB readings file has records, and keep the
// noise before each reply under 100 kB.
static const long FaultMax = 99999;

// Sets one fault from NAME or NAME=N. Each call touches just the fields of the fault it names, so
// repeated --fault options add up, and a repeated name takes the later value.
static bool Fault(const char* spec, SimFaults& f)
{
    std::string name = spec, val;
    size_t eq = name.find('=');
    // "cut=3" becomes name "cut" and val "3". Without an equals sign val stays empty, which the
    // tests below treat as no number given.
    if (eq != std::string::npos) {
        val = name.substr(eq + 1);
        name = name.substr(0, eq);
    }
    // Handled ahead of the table because it takes up to two numbers. "unplug=3,500" gives n 3 and
    // ms 500, while "unplug=3" leaves ms at -1, which the server takes as no return.
    if (name == "unplug") {
        size_t comma = val.find(',');
        int n = 0, ms = -1;
        // With no comma, find gives npos and substr returns the whole of val. A bare "unplug"
        // therefore reaches Int as empty text and is refused.
        if (!Int(val.substr(0, comma).c_str(), &n, 0, FaultMax))
            return false;
        // at most a day
        if (comma != std::string::npos && !Int(val.substr(comma + 1).c_str(), &ms, 0, 86400000))
            return false;
        f.unplugAfter = n;
        f.replugMs = ms;
        return true;
    }
    int n = 0;
    // A malformed or out-of-range number counts as missing here. The numeric faults then fail on
    // hasN, and the plain ones fail because val is not empty.
    bool hasN = !val.empty() && Int(val.c_str(), &n, -FaultMax, FaultMax);
    struct {
        const char* name;
        int* field;
    } numeric[] = {
        {"cksum", &f.badCksumLine}, {"count", &f.countDelta}, {"cut", &f.cutAfter},
        {"noise", &f.noise},        {"long", &f.longLine},    {"drop", &f.dropAfter},
    };
    for (auto& e : numeric)
        if (name == e.name) {
            if (!hasN)
                return false;
            *e.field = n;
            return true;
        }
    // The remaining faults are switches, so "silent=1" is refused.
    if (!val.empty())
        return false;
    if (name == "longidle")
        f.longIdle = true;
    else if (name == "silent")
        f.silent = true;
    else if (name == "echo")
        f.echo = true;
    else
        return false;
    return true;
}

// "mm/dd/yy hh:mm:ss", one or two digits a field (the year two or four).
bool ParseClockText(const std::string& s, SimTime* t)
{
    static const int width[6] = {2, 2, 4, 2, 2, 2};
    // The separator expected before each field; the first entry is a filler, as the month has none
    // before it.
    static const char sep[6] = {0, '/', '/', ' ', ':', ':'};
    int f[6];
    size_t i = 0;
    for (int k = 0; k < 6; k++) {
        // The size test must come first, since s[i++] both reads the separator and steps past it.
        if (k && (i >= s.size() || s[i++] != sep[k]))
            return false;
        int n = 0;
        for (f[k] = 0; i < s.size() && isdigit((unsigned char)s[i]); i++) {
            // Limiting the digits also keeps f[k] at 9999 or below, so the sum cannot overflow.
            if (++n > width[k])
                return false;
            f[k] = f[k] * 10 + (s[i] - '0');
        }
        if (!n)
            return false;
    }
    // Text left over after the seconds makes the whole value invalid.
    if (i != s.size())
        return false;
    const int mo = f[0], d = f[1], y = f[2], h = f[3], mi = f[4], sec = f[5];
    // Two-digit years pivot at 84: 84 becomes 1984 and 83 becomes 2083. A year of 100 or more is
    // taken as written.
    int fy = y >= 100 ? y : (y >= 84 ? 1900 + y : 2000 + y);
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 || sec < 0 ||
        sec > 59)
        return false;
    *t = {fy, mo, d, h, mi, sec, 0};
    return true;
}

int ParseServerOpts(int argc, char** argv, MeterSim& m, ServerOpts& o)
{
    // The model first: it decides the defaults that the other options change.
    // Everything after --run is the command.
    for (int i = 1; i < argc; i++)
        if (!strcmp(argv[i], "--run")) {
            if (i + 1 >= argc) {
                fprintf(stderr, "glytab-metersim: --run needs a program\n%s", Usage);
                return 1;
            }
            // This points into argv itself, whose closing null pointer also ends the command for
            // execvp. Shortening the local argc keeps the later loops from reading the program's
            // own arguments as options.
            o.run = argv + i + 1;
            argc = i;
            break;
        }
    // Stopping one short keeps argv[i + 1] in range. A --model with nothing after it is left for
    // the main loop, which reports the missing value.
    for (int i = 1; i + 1 < argc; i++)
        if (!strcmp(argv[i], "--model")) {
            const char* v = argv[i + 1];
            if (!strcasecmp(v, "profile"))
                SimInit(m, SimProfile);
            else if (!strcasecmp(v, "onetouch"))
                SimInit(m, SimOneTouch);
            else {
                fprintf(stderr, "glytab-metersim: unknown model: %s\n%s", v, Usage);
                return 1;
            }
        }
    std::string readings;
    bool empty = false;
    for (int i = 1; i < argc; i++) {
        const char* a = argv[i];
        if (!strcmp(a, "-h") || !strcmp(a, "--help")) {
            fputs(Usage, stdout);
            return 2;
        }
        if (!strcmp(a, "--version")) {
            puts("glytab-metersim " GLYTAB_VERSION);
            return 2;
        }
        bool flag = true;
        if (!strcmp(a, "--no-speed-check"))
            o.followSpeed = false;
        else if (!strcmp(a, "--quiet"))
            o.quiet = true;
        else if (!strcmp(a, "--empty"))
            empty = true;
        else
            flag = false;
        if (flag)
            continue;
        if (i + 1 >= argc) {
            fprintf(stderr, "glytab-metersim: %s needs a value\n%s", a, Usage);
            return 1;
        }
        // The next argument is taken as the value even when it starts with a dash.
        const char* v = argv[++i];
        bool ok = true;
        int n = 0;
        // The model was applied above. Calling SimInit again here would come after earlier options
        // had changed the meter, so the value is just skipped.
        if (!strcmp(a, "--model"))
            ;
        else if (!strcmp(a, "--pty-link"))
            o.ptyLink = v;
        else if (!strcmp(a, "--log"))
            o.logPath = v;
        else if (!strcmp(a, "--readings"))
            readings = v;
        else if (!strcmp(a, "--serial"))
            m.serial = std::string(v).substr(0, 14);
        else if (!strcmp(a, "--clock")) {
            SimTime t;
            // The parsed time is thrown away; this is a check. ServeMeter parses the same text
            // again when it starts the clock and does not look at the result, so bad text has to
            // be stopped here.
            ok = !strcmp(v, "now") || ParseClockText(v, &t);
            o.clock = v;
        } else if (!strcmp(a, "--lang"))
            ok = strlen(v) == 1 && !SimLangCode(v[0]).empty() &&
                 (m.model == SimProfile || (v[0] >= '0' && v[0] <= '8')),
            m.set.lang = v[0];
        else if (!strcmp(a, "--date"))
            ok = Fmt(v, "mdy", "dmy", &m.set.dateFmt);
        else if (!strcmp(a, "--time"))
            ok = Fmt(v, "ampm", "24", &m.set.timeFmt);
        else if (!strcmp(a, "--units"))
            ok = Fmt(v, "mgdl", "mmol", &m.set.units);
        else if (!strcmp(a, "--dump-date"))
            ok = Fmt(v, "mdy", "dmy", &m.dumpFmt.dateFmt);
        else if (!strcmp(a, "--dump-time"))
            ok = Fmt(v, "ampm", "24", &m.dumpFmt.timeFmt);
        else if (!strcmp(a, "--dump-units"))
            ok = Fmt(v, "mgdl", "mmol", &m.dumpFmt.units);
        else if (!strcmp(a, "--speed")) {
            ok = Int(v, &n) && n > 0;
            m.meterBaud = n;
        } else if (!strcmp(a, "--fault"))
            ok = Fault(v, m.faults);
        else {
            fprintf(stderr, "glytab-metersim: unknown option: %s\n%s", a, Usage);
            return 1;
        }
        if (!ok) {
            const char* hint = strcmp(a, "--fault") ? ""
                               : strncmp(v, "unplug", 6)
                                   ? " (N from -99999 to 99999; see --help)"
                                   : " (N from 0 to 99999, MS at most 86400000)";
            fprintf(stderr, "glytab-metersim: bad value for %s: %s%s\n", a, v, hint);
            return 1;
        }
    }
    // Done after the loop, so the place of --empty among the options makes no difference. A
    // readings file is still loaded afterwards and supplies the final list.
    if (empty)
        m.readings.clear();
    if (!readings.empty()) {
        // A dump file brings its own formats; options given explicitly win,
        // so load into a copy and keep what the options set.
        MeterSim loaded = m;
        std::string err;
        if (!SimLoadReadingsFile(loaded, readings, &err)) {
            fprintf(stderr, "glytab-metersim: %s\n", err.c_str());
            return 1;
        }
        m.readings = loaded.readings;
        bool fmtOpt[4] = {false, false, false, false};
        bool serialOpt = false;
        // Looks through the arguments again to learn which settings were given explicitly, as
        // their values alone cannot show it: "--date mdy" may equal the default. argc is already
        // cut at --run, so the program's arguments do not count.
        for (int i = 1; i < argc; i++) {
            fmtOpt[0] |= !strcmp(argv[i], "--date");
            fmtOpt[1] |= !strcmp(argv[i], "--time");
            fmtOpt[2] |= !strcmp(argv[i], "--units");
            fmtOpt[3] |= !strcmp(argv[i], "--lang");
            serialOpt |= !strcmp(argv[i], "--serial");
        }
        // The copy started out equal to m, so a setting the loader leaves alone comes back
        // unchanged.
        if (!fmtOpt[0])
            m.set.dateFmt = loaded.set.dateFmt;
        if (!fmtOpt[1])
            m.set.timeFmt = loaded.set.timeFmt;
        if (!fmtOpt[2])
            m.set.units = loaded.set.units;
        // The same limit as for --lang: a One Touch takes 0 to 8. A file's 'A' sorts above '8', so
        // that meter keeps the language it had.
        if (!fmtOpt[3] && (m.model == SimProfile || loaded.set.lang <= '8'))
            m.set.lang = loaded.set.lang;
        if (!serialOpt)
            m.serial = loaded.serial;
    }
    return 0;
}
