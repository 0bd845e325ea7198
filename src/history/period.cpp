/*
 * Puts a period's ends into words by whole day, reading INT64_MIN and INT64_MAX as open ends
 * rather than as dates.
 */
#include "history/period.h"

#include "reading/reading.h"

#include <cstdio>

std::string PeriodDay(int64_t s)
{
    if (s == INT64_MIN || s == INT64_MAX)
        return "-";
    WallTime t = WallFromSeconds(s);
    char d[16];
    snprintf(d, sizeof d, "%04d-%02d-%02d", t.y, t.mo, t.d);
    return d;
}

std::string PeriodText(int64_t since, int64_t until)
{
    // Tested first, since the next test alone would also match and give "up to -".
    if (since == INT64_MIN && until == INT64_MAX)
        return "at any time";
    if (since == INT64_MIN)
        return "up to " + PeriodDay(until);
    if (until == INT64_MAX)
        return "from " + PeriodDay(since) + " on";
    return "from " + PeriodDay(since) + " to " + PeriodDay(until);
}
