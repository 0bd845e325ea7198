// The station's real host: children by platform/spawn.h, the PC's clock.
#include "station/station.h"

#include <ctime>

#include "platform/spawn.h"
#include "reading/reading.h"

static int Run(void*, const std::vector<std::string>& argv, std::string* why)
{
    std::vector<std::string> a = argv;
    a[0] = FindProgram(argv[0]);
    if (a[0].empty()) {
        *why = argv[0] + ": not found next to glytab-station nor on PATH";
        return -1;
    }
    SpawnResult r = RunProgram(a);
    if (!r.ran) {
        *why = r.why;
        return -1;
    }
    return r.status;
}

static int64_t Now()
{
    time_t t = time(nullptr);
    struct tm lt;
    localtime_r(&t, &lt);
    WallTime w;
    w.y = lt.tm_year + 1900;
    w.mo = lt.tm_mon + 1;
    w.d = lt.tm_mday;
    w.h = lt.tm_hour;
    w.mi = lt.tm_min;
    w.s = lt.tm_sec;
    return WallSeconds(w);
}

StationHost RealStationHost() { return {Run, nullptr, Now}; }
