// Command line of glytab-metersim: what to simulate and where to serve it.
#pragma once
#include <string>

#include "engine/metersim.h"

struct ServerOpts {
    std::string ptyLink;       // symlink to the pty slave, "" none
    std::string logPath;       // command and state log, "" stderr
    std::string clock = "now"; // "now" or "mm/dd/yy hh:mm:ss"
    bool followSpeed = true;   // garble when the pty's speed differs
    bool quiet = false;        // no log at all
    char** run = nullptr;      // --run: the command to run on the pty (argv, ends with nullptr)
};

// Parses argv into the meter (already SimInit'ed by the caller as the
// model may change: it is re-initialised then) and the options.
// Returns 0 to go on, 1 after a usage error (message written), 2 after
// --help or --version (written to stdout).
int ParseServerOpts(int argc, char** argv, MeterSim& m, ServerOpts& o);
bool ParseClockText(const std::string& s, SimTime* t);
