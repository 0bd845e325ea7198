// ParseTime: hours, optional minutes (and ignored seconds), AM/PM.
#include "base/parsetime.h"
#include "base/convert.h"
#include <cstring>

// Hours and minutes: two digits at most, blanks among them allowed; the
// value stops growing past that, where the count is refused anyway.
static int TimeDigits(const char** pp, int* count) { return (int)ScanSpaced(*pp, pp, 99, count); }

static int Fail(char* msg, const char* why)
{
    if (msg)
        strcat(msg, why);
    return -1;
}

int ParseTime(const char** cur, char* msg)
{
    static const char BadHour[] = "has a bad hour value.";
    const char* p = *cur;
    int n;
    int hour = TimeDigits(&p, &n);
    if (n < 1 || n > 2 || hour > 24)
        return Fail(msg, BadHour);

    int min = 0;
    if (*p == ':') {
        p++;
        min = TimeDigits(&p, &n);
        if (n != 2 || min > 59)
            return Fail(msg, "has a bad minute value.");
        if (*p == ':') {
            p++;
            while (*p == ' ' || (*p >= '0' && *p <= '9'))
                p++;
        }
    } else {
        while (*p == ' ')
            p++;
    }

    char c = *p;
    if (c == 'a' || c == 'A' || c == 'p' || c == 'P') {
        if (hour > 12)
            return Fail(msg, BadHour);
        if (c == 'a' || c == 'A') {
            if (hour == 12)
                hour = 0;
        } else if (hour < 12) {
            hour += 12;
        }
        p++;
        if (*p == '.')
            p++;
        if (*p != 'm' && *p != 'M')
            return Fail(msg, "has a bad AM/PM indicator.");
        p++;
        if (*p == '.')
            p++;
    }

    while (*p == ' ')
        p++;
    *cur = p;
    return hour * 60 + min;
}
