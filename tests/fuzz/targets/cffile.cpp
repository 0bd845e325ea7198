// A whole configuration file through ReadCf: any bytes (long lines, NULs,
// CR LF or LF, comments) leave the settings within their invariants, the
// tables the file fills are emptied and refilled without a leak.
#include "fuzz/fuzz.h"
#include "fuzz/settingscheck.h"
#include "shell/config.h"
#include "base/progname.h"
#include "base/settings.h"
#include <cstdio>
#include <cstdlib>
#include <string>

static std::string Path;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzMuteStderr();
    ProgName = "glytab";
    const char* dir = getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp";
    Path = std::string(dir) + "/glytab-fuzz-cf." + std::to_string(getpid());
    setenv("GLYTAB", Path.c_str(), 1);
    atexit([] { unlink(Path.c_str()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* f = fopen(Path.c_str(), "wb");
    if (!f)
        return 0;
    fwrite(data, 1, size, f);
    fclose(f);
    FuzzFreshSettings();
    int r = ReadCf();
    FUZZ_CHECK(r == 0 || r == 1);
    CheckSettings();
    return 0;
}
