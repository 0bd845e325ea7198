// Validation of a typed date and time and the set-clock command built
// from it.
#include "meter/clock.h"
#include "base/convert.h"
#include <cstdio>

int MonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// ScanDec moves p to the character after each number, so every check covers the separator as well
// as the value. cmd is written only when all checks have passed.
int ChkDateTime(const char* text, char* cmd)
{
    const char* p = text;
    int month = ScanDec(p, &p);
    if (*p != '/' || month < 1 || month > 12)
        return 0;
    int day = ScanDec(p + 1, &p);
    if (*p != '/' || day < 1 || day > 31)
        return 0;
    int year = ScanDec(p + 1, &p);
    // Years 84 to 99 mean 1984 to 1999 and 0 to 14 mean 2000 to 2014; those between are refused.
    if (*p != ' ' || (year >= 15 && year <= 83))
        return 0;
    // Has to precede the day check, which reads MonthDays. Year 96 gives 29 days, 97 gives 28, and
    // 0 gives 29 because 2000 divides by 400.
    if (month == 2) {
        int full = year >= 84 ? 1900 + year : 2000 + year;
        bool leap = (full % 4 == 0 && full % 100 != 0) || full % 400 == 0;
        MonthDays[1] = leap ? 29 : 28;
    }
    if (day > MonthDays[month - 1])
        return 0;
    int hour = ScanDec(p + 1, &p);
    if (*p != ':' || hour < 0 || hour > 23)
        return 0;
    int minute = ScanDec(p + 1, &p);
    if (minute < 0 || minute > 59)
        return 0;
    // Seconds may be left out: "1/5/98 7:30" becomes "DMT01/05/98 07:30:00".
    int second = 0;
    if (*p == ':') {
        second = ScanDec(p + 1, &p);
        if (second < 0 || second > 59)
            return 0;
    }
    if (*p != '\0')
        return 0;
    snprintf(cmd, 40, "DMT%02d/%02d/%02d %02d:%02d:%02d", month, day, year, hour, minute, second);
    return 1;
}
