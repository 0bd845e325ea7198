// glytab-meter's command line: the options, the commands and the exit
// statuses a script reads.
#pragma once
#include <cstdio>

#include "companion/exits.h"

// The companions' statuses where glytab-meter's agree with them.
enum {
    MeterDone = CompDone,
    MeterBadDump = 1, // the download did not verify (or was cut off)
    MeterUsage = CompBadInput,
    MeterNoPort = 3,  // the port is not available
    MeterSilent = 4,  // no meter answered within the time limit
    MeterRefused = 5, // the meter refused a command
};

// Runs the command line: the data to out, progress and messages to err.
// The emulated PC is built on the host line factory in use (the tests'
// simulated meter, or the serial devices).
int RunMeterCmd(int argc, char** argv, FILE* out, FILE* err);
