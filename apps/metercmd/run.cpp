// The command line of glytab-meter: the port and the time limit, the
// command and its arguments, then the command on the session with the
// program's own exit path (ExitProg puts the line back).
#include "run.h"

#include "cmds.h"
#include "session.h"

#include "base/exitprog.h"
#include "base/progname.h"
#include "base/settings.h"
#include "platform/idle.h"
#include "platform/process.h"
#include "shell/startup.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

static const char Usage[] =
    "usage: glytab-meter [--port COMn|DEVICE] [--timeout SECONDS] COMMAND\n"
    "commands:\n"
    "  dump [-o FILE] [--format raw|csv|json] [--no-history]\n"
    "  clock [--set now|\"mm/dd/yy hh:mm[:ss]\" [--equivalent-year]]\n"
    "  status [--json]\n"
    "  set NAME=VALUE...\n"
    "  zero --yes [--force]\n"
    "  --port P       COM1 to COM4 (as glytab maps them) or a device path; default COM1\n"
    "  --timeout S    how long to wait for a silent meter (default 30)\n"
    "  -h, --help     this text, on standard output\n"
    "  --version      the version of glytab-meter\n";

namespace {

struct Global {
    int com = 0;
    std::string device;
    double timeout = 30;
};

bool ParsePort(const char* v, Global* g)
{
    if (!*v)
        return false;
    if (strlen(v) == 4 && strncasecmp(v, "COM", 3) == 0 && v[3] >= '1' && v[3] <= '4') {
        g->com = v[3] - '1';
        g->device.clear();
        return true;
    }
    g->com = 0;
    g->device = v;
    return true;
}

bool ParseTimeout(const char* v, double* t)
{
    char* end = nullptr;
    double d = strtod(v, &end);
    if (!*v || *end || !(d > 0) || d > 86400)
        return false;
    *t = d;
    return true;
}

int Usage2(FILE* err, const std::string& why)
{
    fprintf(err, "glytab-meter: %s\n%s", why.c_str(), Usage);
    return MeterUsage;
}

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
    return RunZero(s, c.zero, out);
}

} // namespace

int RunMeterCmd(int argc, char** argv, FILE* out, FILE* err)
{
    Global g;
    int i = 1;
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
        std::string name = a.substr(0, a.find('='));
        if (name != "--port" && name != "--timeout")
            return Usage2(err, "unknown option: " + a);
        const char* v = nullptr;
        if (a.size() > name.size())
            v = argv[i] + name.size() + 1;
        else if (i + 1 < argc)
            v = argv[++i];
        if (!v)
            return Usage2(err, name + " needs a value");
        if (name == "--port" && !ParsePort(v, &g))
            return Usage2(err, "not a port: " + std::string(v));
        if (name == "--timeout" && !ParseTimeout(v, &g.timeout))
            return Usage2(err, "not a number of seconds: " + std::string(v));
    }
    if (i >= argc)
        return Usage2(err, "no command given");
    Command c;
    std::string why;
    if (!ParseCommand(argv[i], Args(argv + i + 1, argv + argc), &c, &why))
        return Usage2(err, why);

    // The port as glytab's own: a device path is what GLYTAB_COM1 names.
    if (!g.device.empty())
        setenv("GLYTAB_COM1", g.device.c_str(), 1);
    Settings.comport = int16_t(g.com);
    ProgName = "glytab-meter";

    MeterSession s;
    s.err = err;
    s.timeoutUs = int64_t(g.timeout * 1e6);
    s.progress = isatty(fileno(err));
    SessionBegin(s);
    BrkInstall(BrkHandler); // a break ends through ExitProg: the line put back
    PlatExitThrows(true);
    int status;
    try {
        status = RunCommand(s, c, out);
        ExitProg(status);
    } catch (const ProgExit& e) {
        status = s.openFailed ? MeterNoPort : e.status;
    }
    SessionEnd(s);
    return status;
}
