#include "clocktext.h"

#include "dump/fields.h"
#include "platform/clock.h"

#include <cstdio>

std::string PcTimeText(time_t t)
{
    struct tm tm {};
    ClkLocal(t, &tm);
    long off = tm.tm_gmtoff;
    char sign = off < 0 ? '-' : '+';
    if (off < 0)
        off = -off;
    char buf[64];
    snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld", tm.tm_year + 1900,
             tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, sign, off / 3600,
             off / 60 % 60);
    return buf;
}

int64_t CivilSeconds(int y, int mo, int d, int h, int mi, int s)
{
    return DaysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s;
}

int64_t LocalSeconds(time_t t)
{
    struct tm tm {};
    ClkLocal(t, &tm);
    return CivilSeconds(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                        tm.tm_sec);
}

static bool Leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

static int Jan1(int y) { return int(((DaysFromCivil(y, 1, 1) % 7) + 7) % 7); }

int EquivalentYear(int year)
{
    for (int y = 2014; y >= 1984; --y)
        if (Jan1(y) == Jan1(year) && Leap(y) == Leap(year))
            return y;
    return 0; // every kind of year comes within any 28 years
}
