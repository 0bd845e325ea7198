/*
 * Turns a typed day or minute into a range of wall-clock seconds, and turns such seconds or the
 * PC's clock back into text or seconds. ReadWhen and MinuteText know no time zone and take a day
 * as 86400 seconds. NowUtcText and NowWall both start from HistoryNow, so a clock set by a test
 * reaches them too.
 */
#include "historycmd/periodargs.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "base/parsetime.h"
#include "companion/day.h"
#include "dump/fields.h"
#include "historycmd/pctime.h"
#include "reading/reading.h"

bool ReadWhen(const char* text, int64_t* from, int64_t* to)
{
    size_t n = strlen(text);
    if (n < 10)
        return false;
    char day[11];
    memcpy(day, text, 10);
    day[10] = 0;
    int64_t d;
    if (!ReadDay(day, &d))
        return false;
    int64_t start = d * 86400;
    if (n == 10) {
        *from = start;
        *to = start + 86399;
        return true;
    }
    if (text[10] != ' ' && text[10] != 'T')
        return false;
    // "2026-12-25 07:40" gives 460 minutes, so the range runs from start + 27600 to start + 27659.
    // Text left over after the time makes the whole argument invalid.
    const char* p = text + 11;
    int minutes = ParseTime(&p, nullptr);
    if (minutes < 0 || minutes >= 24 * 60 || *p)
        return false;
    *from = start + minutes * 60;
    *to = *from + 59;
    return true;
}

std::string MinuteText(int64_t s)
{
    WallTime t = WallFromSeconds(s);
    char b[24];
    snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d", t.y, t.mo, t.d, t.h, t.mi);
    return b;
}

std::string NowUtcText()
{
    time_t now = time_t(HistoryNow());
    struct tm tm;
    char b[32] = "";
    if (gmtime_r(&now, &tm))
        strftime(b, sizeof b, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return b;
}

int64_t NowWall()
{
    time_t now = time_t(HistoryNow());
    struct tm tm;
    if (!localtime_r(&now, &tm))
        return int64_t(now);
    return WallSeconds(
        {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec});
}
