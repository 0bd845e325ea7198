/*
 * Compares wall-clock times by turning each into seconds with no zone applied. WallSecs does the
 * conversion, and both public functions get their offsets by subtracting from such a count.
 */
#include "history/pctime.h"

#include <cstdio>

#include "dump/fields.h"
#include "platform/clock.h"

// Seconds since 1970-01-01 of a broken-down wall time, no zone applied.
static int64_t WallSecs(int y, int mo, int d, int h, int mi, int s)
{
    return DaysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s;
}

static int64_t LocalWall(time_t t)
{
    struct tm tm = {};
    ClkLocal(t, &tm);
    return WallSecs(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

std::string PcTimeText(time_t t)
{
    struct tm tm = {};
    ClkLocal(t, &tm);
    // the offset from the wall time itself: no zone field outside the platform
    int64_t off =
        WallSecs(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec) -
        int64_t(t);
    char sign = off < 0 ? '-' : '+';
    // The sign is split off so that the divisions work on a positive number: -12600 seconds gives
    // 12600 / 3600 = 3 and 210 % 60 = 30, hence -03:30.
    int64_t a = off < 0 ? -off : off;
    char buf[48];
    snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", tm.tm_year + 1900,
             tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, sign, int(a / 3600),
             int(a / 60 % 60));
    return buf;
}

// A meter five minutes behind the PC gives 300, one ahead gives a negative number; offset is
// untouched when the reply cannot be read.
bool ClockOffset(const char* reply, int order, time_t t, int64_t* offset)
{
    int y, mo, d, h, mi, s;
    if (!ReadClockFields(reply, order, &y, &mo, &d, &h, &mi, &s))
        return false;
    *offset = LocalWall(t) - WallSecs(y, mo, d, h, mi, s);
    return true;
}
