// glytab-station's options and commands: the configuration read, the
// place found, the run or the catch-up done.
#include "station/run.h"

#include <cstring>
#include <string>

#include "companion/options.h"
#include "platform/printable.h"

static const char Usage[] =
    "usage: glytab-station [--config FILE] run --port DEVICE\n"
    "       glytab-station [--config FILE] catch-up\n"
    "       glytab-station --help | --version\n"
    "  run       download the meter on DEVICE into the history, find its person,\n"
    "            print the report and upload, as the configuration says\n"
    "  catch-up  upload what every destination is still waiting for\n"
    "The configuration is FILE, else $XDG_CONFIG_HOME/glytab/station.conf\n"
    "(~/.config/glytab/station.conf).\n";

static int Bad(FILE* err, const std::string& problem)
{
    fputs(PrintableLines("glytab-station: " + problem + "\n").c_str(), err);
    fputs("Try 'glytab-station --help'\n", err);
    return StationBadInput;
}

int RunStationWith(int argc, char** argv, const StationHost& h, FILE* out, FILE* err)
{
    const char* config = nullptr;
    const char* port = nullptr;
    const char* command = nullptr;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (!strcmp(a, "-h") || !strcmp(a, "--help")) {
            fputs(Usage, out);
            return StationDone;
        }
        if (!strcmp(a, "--version")) {
            fputs("glytab-station " GLYTAB_VERSION "\n", out);
            return StationDone;
        }
        bool matched = false;
        const char** into = &config;
        const char* v = OptValue(argc, argv, &i, "--config", &matched);
        if (!matched) {
            into = &port;
            v = OptValue(argc, argv, &i, "--port", &matched);
        }
        if (matched) {
            if (!v || !*v)
                return Bad(err, (into == &config ? "--config" : "--port") +
                                    std::string(" needs a value"));
            *into = v;
            continue;
        }
        if (a[0] == '-')
            return Bad(err, "unknown option " + std::string(a));
        if (command)
            return Bad(err, "one command only, not " + std::string(a));
        command = a;
    }
    if (!command)
        return Bad(err, "no command given");
    bool run = !strcmp(command, "run");
    if (!run && strcmp(command, "catch-up"))
        return Bad(err, "unknown command " + std::string(command));
    if (run && !port)
        return Bad(err, "run needs --port DEVICE");
    if (!run && port)
        return Bad(err, "catch-up takes no --port");

    std::string why;
    std::string file = StationConfPath(config, &why);
    StationConf c;
    bool missing = false;
    if (file.empty() || !LoadStationConf(file, config != nullptr, &c, &missing, &why)) {
        fputs(PrintableLines("glytab-station: " + why + "\n").c_str(), err);
        return StationBadInput;
    }
    if (missing)
        fputs(PrintableLines("glytab-station: no " + file +
                             (run ? ": the meter is downloaded, nothing is printed or sent\n"
                                  : ": no destination to send to\n"))
                  .c_str(),
              err);
    StationPlace place;
    int status = StationDone;
    if (!FindStationPlace(&place, &status, &why)) {
        fputs(PrintableLines("glytab-station: " + why + "\n").c_str(), err);
        return status;
    }
    return run ? StationRun(c, place, port, h, err) : StationCatchUp(c, place, h, err);
}
