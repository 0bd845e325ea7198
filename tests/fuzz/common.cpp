// Shared helpers of the fuzz targets.
#include "fuzz/fuzz.h"
#include "shell/startup.h"
#include "platform/console/console.h"
#include "platform/idle.h"
#include "base/exitprog.h"
#include "support/testcon.h"
#include "base/settings.h"
#include <cstdio>

void FuzzMuteStderr()
{
    // Only the stream is replaced; descriptor 2 stays open for FuzzFail.
    if (FILE* null = fopen("/dev/null", "w"))
        stderr = null;
}

void FuzzFreshSettings()
{
    InitSettings();
    SetDefaults();
}

void FuzzPc(long long stallUs)
{
    static bool started = false;
    if (!started) {
        TestStart();
        started = true;
    }
    // The hook goes first, as one such as FuzzEscWhenQuiet's could add keys while the loop empties
    // them.
    TestOnIdle(nullptr);
    while (TestKeysLeft() > 0)
        ConGetch();
    TestStallLimitUs = stallUs;
    FuzzFreshSettings();
    // After the fresh settings, which would otherwise overwrite it.
    Settings.warn = 0;
}
