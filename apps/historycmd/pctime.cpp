#include "historycmd/pctime.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

static int64_t (*Clock)() = nullptr;

int64_t HistoryNow() { return Clock ? Clock() : int64_t(time(nullptr)); }

void SetHistoryClock(int64_t (*now)()) { Clock = now; }

std::string PcTimeText(int64_t t)
{
    time_t tt = time_t(t);
    struct tm tm;
    if (!localtime_r(&tt, &tm))
        return "";
    int off = int(tm.tm_gmtoff);
    char sign = off < 0 ? '-' : '+';
    if (off < 0)
        off = -off;
    char buf[64];
    snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", tm.tm_year + 1900,
             tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, sign, off / 3600,
             off / 60 % 60);
    return buf;
}
