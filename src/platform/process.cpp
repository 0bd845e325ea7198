// The end of the process, or, in the tests, an exception that says how it
// would have ended.
#include "platform/process.h"
#include <cstdio>
#include <cstdlib>

namespace {
bool Throws = false;
}

void PlatExitThrows(bool on) { Throws = on; }

void PlatExit(int status)
{
    if (Throws)
        throw ProgExit{status};
    fflush(stdout);
    fflush(stderr);
    exit(status);
}
