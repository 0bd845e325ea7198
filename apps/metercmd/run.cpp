// The command line of glytab-meter: the port and the time limit, the
// command and its arguments, then the command on the session with the
// program's own exit path (ExitProg puts the line back).
#include "run.h"

#include "cmds.h"
#include "session.h"

#include "base/exitprog.h"
#include "base/progname.h"
#include "base/settings.h"
#include "companion/options.h"
#include "platform/idle.h"
#include "platform/printable.h"
#include "platform/process.h"
#include "shell/startup.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

static const char Usage[] =
    "usage: glytab-meter [--port COMn|DEVICE] [--timeout SECONDS] [-v] COMMAND\n"
    "commands:\n"
    "  dump [-o FILE] [--format raw|csv|json] [--no-history] [--meter-time]\n"
    "  clock [--set now|YYYY-MM-DDThh:mm[:ss]|\"mm/dd/yy hh:mm[:ss]\" [--equivalent-year]]\n"
    "  status [--json]\n"
    "  set NAME=VALUE...\n"
    "  zero --yes [--force]\n"
    "  --port P       COM1 to COM4 (as glytab maps them) or a device path; default COM1\n"
    "  --timeout S    how long to wait for a silent meter (default 30)\n"
    "  -v, --verbose  a line on standard error saying what was done\n"
    "  -h, --help     this text, on standard output\n"
    "  --version      the version of glytab-meter\n";

namespace {

// What the options before the command gave. com counts from 0 (COM1 is 0), and a nonempty device
// means a path was given instead.
struct Global {
    int com = 0;
    std::string device;
    bool portGiven = false;
    double timeout = 30;
    bool verbose = false;
};

// COMn, where only COM1 to COM4 are ports; anything else is a device path.
bool ParsePort(const char* v, Global* g, std::string* why)
{
    // Both forms are reset so that the last --port wins: "--port /dev/x --port COM2" leaves device
    // empty and com 1.
    g->portGiven = true;
    g->com = 0;
    g->device.clear();
    if (!*v) {
        *why = "--port needs COM1 to COM4 or a device path";
        return false;
    }
    // Only COM followed by digits to the end counts as a port name, in either case. "COM" alone or
    // "com1x" falls through and is taken as a device path.
    if (strncasecmp(v, "COM", 3) == 0 && v[3] && strspn(v + 3, "0123456789") == strlen(v + 3)) {
        // The length test refuses "COM10" and "COM01", whose first digit alone could pass or
        // mislead.
        if (strlen(v) != 4 || v[3] < '1' || v[3] > '4') {
            *why = std::string("no port ") + v + ": the ports are COM1 to COM4, or a device path";
            return false;
        }
        g->com = v[3] - '1';
        return true;
    }
    g->device = v;
    return true;
}

bool ParseTimeout(const char* v, double* t)
{
    char* end = nullptr;
    double d = strtod(v, &end);
    // strtod leaves end at the start for an empty string, where *end is also the terminator, so *v
    // is tested separately. "5s" stops at the s and is refused. Writing !(d > 0) refuses NaN as
    // well as zero and negatives, and the upper bound keeps infinity out of the later conversion
    // to an integer.
    if (!*v || *end || !(d > 0) || d > 86400)
        return false;
    *t = d;
    return true;
}

// A usage error: the problem on one line and where the usage is.
int Usage2(FILE* err, const std::string& why)
{
    fprintf(err, "glytab-meter: %s\nTry 'glytab-meter --help'\n", Printable(why).c_str());
    return MeterUsage;
}

// The parsed command: of the option structs, only the one that name selects is filled, and the
// others keep their defaults.
struct Command {
    std::string name;
    DumpOpts dump;
    ClockOpts clock;
    StatusOpts status;
    SetOpts set;
    ZeroOpts zero;
};

bool ParseCommand(const std::string& name, const Args& a, Command* c, std::string* why)
{
    c->name = name;
    if (name == "dump")
        return ParseDump(a, &c->dump, why);
    if (name == "clock")
        return ParseClock(a, &c->clock, why);
    if (name == "status")
        return ParseStatus(a, &c->status, why);
    if (name == "set")
        return ParseSet(a, &c->set, why);
    if (name == "zero")
        return ParseZero(a, &c->zero, why);
    *why = "unknown command: " + name;
    return false;
}

int RunCommand(MeterSession& s, const Command& c, FILE* out)
{
    if (c.name == "dump")
        return RunDump(s, c.dump, out);
    if (c.name == "clock")
        return RunClock(s, c.clock, out);
    if (c.name == "status")
        return RunStatus(s, c.status, out);
    if (c.name == "set")
        return RunSet(s, c.set, out);
    // No test is needed for zero: ParseCommand has already refused any name outside the five. A
    // new command must be added in both functions, or it would run as zero.
    return RunZero(s, c.zero, out);
}

} // namespace

int RunMeterCmd(int argc, char** argv, FILE* out, FILE* err)
{
    Global g;
    int i = 1;
    // The options end at the first argument without a leading dash, which is the command's name. A
    // -v after the name therefore goes to the command's own parser and not to this loop.
    for (; i < argc && argv[i][0] == '-'; ++i) {
        std::string a = argv[i];
        if (a == "-h" || a == "--help") {
            fputs(Usage, out);
            return MeterDone;
        }
        if (a == "--version") {
            fprintf(out, "glytab-meter %s%s\n", VersionNum, VersionSuffix);
            return MeterDone;
        }
        if (a == "-v" || a == "--verbose") {
            g.verbose = true;
            continue;
        }
        bool m;
        const char* v;
        std::string why;
        // The comma keeps the value in v but makes m the condition: m says whether this option
        // matched, and a null v with m set means its value is absent.
        if ((v = OptValue(argc, argv, &i, "--port", &m)), m) {
            if (!v)
                return Usage2(err, "--port needs a value");
            if (!ParsePort(v, &g, &why))
                return Usage2(err, why);
        } else if ((v = OptValue(argc, argv, &i, "--timeout", &m)), m) {
            if (!v)
                return Usage2(err, "--timeout needs a value");
            if (!ParseTimeout(v, &g.timeout))
                return Usage2(err, "not a number of seconds: " + std::string(v));
        } else {
            return Usage2(err, "unknown option: " + a);
        }
    }
    if (i >= argc)
        return Usage2(err, "no command given");
    Command c;
    std::string why;
    // Parsed before the session begins, so a usage error returns without building the PC or
    // opening a port.
    if (!ParseCommand(argv[i], Args(argv + i + 1, argv + argc), &c, &why))
        return Usage2(err, why);

    // The port as glytab's own: a device path is what GLYTAB_COM1 names.
    if (!g.device.empty())
        setenv("GLYTAB_COM1", g.device.c_str(), 1);
    // With a device path com is still 0, so the run uses COM1, the port that the variable set
    // above names.
    Settings.comport = int16_t(g.com);
    ProgName = "glytab-meter";

    MeterSession s;
    s.err = err;
    s.portGiven = g.portGiven;
    s.portPath = g.device;
    // Seconds to microseconds: 0.5 becomes 500000.
    s.timeoutUs = int64_t(g.timeout * 1e6);
    s.progress = isatty(fileno(err));
    SessionBegin(s);
    BrkInstall(BrkHandler); // a break ends through ExitProg: the line put back
    // Makes ExitProg throw ProgExit, so an exit deep inside an operation comes back to the catch
    // below and RunMeterCmd can still return a status. It has to be set before the command runs.
    PlatExitThrows(true);
    int status;
    try {
        status = RunCommand(s, c, out);
        // A command that returns normally leaves through ExitProg too, so both endings share the
        // same cleanup and the status is read from the exception.
        ExitProg(status);
    } catch (const ProgExit& e) {
        // openFailed decides first: a port that would not open gives status 3 whatever status the
        // exit carries.
        status = s.openFailed ? MeterNoPort : e.status;
    }
    // Ends an unfinished progress line before the summary is printed on the same stream.
    SessionEnd(s);
    if (g.verbose && status == MeterDone && !s.summary.empty())
        fprintf(err, "glytab-meter: %s\n", s.summary.c_str());
    return status;
}
