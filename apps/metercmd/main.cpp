// glytab-meter: the meter's commands without the menus, for scripts.
#include "run.h"

#include "base/settings.h"
#include "platform/idle.h"
#include "shell/startup.h"

#include <cstdio>

int main(int argc, char** argv)
{
    InitSettings();
    SetDefaults();
    BrkInit(); // SIGTERM and the others end through ExitProg
    int status = RunMeterCmd(argc, argv, stdout, stderr);
    if (fflush(stdout) != 0) {
        fprintf(stderr, "glytab-meter: error writing the output\n");
        return MeterBadDump;
    }
    return status;
}
