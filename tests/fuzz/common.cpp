// Shared helpers of the fuzz targets.
#include "fuzz/fuzz.h"
#include "shell/exitprog.h"
#include "shell/settings.h"
#include <cstdio>

void FuzzMuteStderr()
{
    if (FILE* null = fopen("/dev/null", "w"))
        stderr = null;
}

void FuzzFreshSettings()
{
    InitSettings();
    SetDefaults();
}
