// ParseTime: hours, optional minutes (and ignored seconds), AM/PM.
#include "base/parsetime.h"
#include "base/convert.h"
#include <cstring>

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
    // hours and minutes: one or two digits, blanks among them allowed; a
    // longer run is refused by its count, so the value need not grow past 99
    int n;
    int hour = (int)ScanSpaced(p, &p, 99, &n);
    if (n < 1 || n > 2 || hour > 24)
        return Fail(msg, BadHour);

    int min = 0;
    if (*p == ':') {
        p++;
        min = (int)ScanSpaced(p, &p, 99, &n);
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
