// Date and time fields of the dump records.
#include "dump/fields.h"

#include <cstring>

#include "base/parsetime.h"
#include "dump/dumpline.h"

// Turns date and time fields into calendar numbers and converts dates to and from a day count.
// ReadClockFields cuts a clock reply with GetQField and hands the pieces to ReadDate and ReadTime,
// using an order of the kind HdrDateOrder returns. Results go out through pointers, which may
// already have been written when false comes back. DaysFromCivil and CivilFromDays are inverses
// that start their years in March, so a leap day falls at the end of a year.
int HdrDateOrder(const char* fmt)
{
    if (strcmp(fmt, " M.D.Y.  ") == 0)
        return OrderMDY;
    if (strcmp(fmt, " D.M.Y.  ") == 0)
        return OrderDMY;
    return OrderNone;
}

static bool LeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

static int MonthDays(int y, int mo)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return mo == 2 && LeapYear(y) ? 29 : days[mo - 1];
}

bool ReadDate(const char* text, int order, int* y, int* mo, int* d)
{
    int num[3] = {0, 0, 0}, digits[3] = {0, 0, 0}, n = 0;
    for (const char* p = text; *p; ++p) {
        if (*p == ' ')
            continue;
        if (*p == '/') {
            // Leaving at a third slash keeps n within the three-element arrays.
            if (++n > 2)
                return false;
        } else if (*p >= '0' && *p <= '9') {
            if (++digits[n] > 2)
                return false;
            num[n] = num[n] * 10 + (*p - '0');
        } else {
            return false;
        }
    }
    if (n != 2 || !digits[0] || !digits[1] || !digits[2])
        return false;
    if (order != OrderMDY && order != OrderDMY)
        return false;
    *mo = order == OrderMDY ? num[0] : num[1];
    *d = order == OrderMDY ? num[1] : num[0];
    *y = num[2] + (num[2] >= 70 ? 1900 : 2000);
    // The month is checked before MonthDays uses it as an index. 02/29/96 in month-first order
    // passes, 02/29/97 does not.
    return *mo >= 1 && *mo <= 12 && *d >= 1 && *d <= MonthDays(*y, *mo);
}

bool ReadTime(const char* text, int* h, int* mi, int* s)
{
    const char* p = text;
    while (*p == ' ')
        ++p;
    const char* start = p;
    int m = ParseTime(&p, nullptr);
    if (m < 0 || *p || m >= 24 * 60)
        return false;
    *h = m / 60;
    *mi = m % 60;
    // ParseTime passes over the seconds; they are the two digits after the
    // second colon, when there is one.
    *s = 0;
    const char* c = strchr(start, ':');
    c = c ? strchr(c + 1, ':') : nullptr;
    if (c) {
        // c[1] is tested first, so a text ending at the colon is not read past its terminator.
        if (!(c[1] >= '0' && c[1] <= '5' && c[2] >= '0' && c[2] <= '9'))
            return false;
        *s = (c[1] - '0') * 10 + (c[2] - '0');
    }
    return true;
}

int64_t DaysFromCivil(int y, int mo, int d)
{
    y -= mo <= 2;
    // Subtracting 399 makes the truncating division round down for negative years: -1 gives era
    // -1, not 0.
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    int64_t doy = (153 * (mo + (mo > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01 the year counts as 1969: era 4, yoe 369, doy 306, doe 135080, and 584388 +
    // 135080 - 719468 is 0.
    return era * 146097 + doe - 719468;
}

bool ReadClockFields(const char* reply, int order, int* y, int* mo, int* d, int* h, int* mi, int* s)
{
    const char* p = reply;
    if (*p == 'F')
        ++p;
    char day[16], date[32], time[32];
    p = GetQField(p, day, sizeof day);
    if (p)
        p = GetQField(p, date, sizeof date);
    if (p)
        p = GetQField(p, time, sizeof time);
    return p && ReadDate(date, order, y, mo, d) && ReadTime(time, h, mi, s);
}

void CivilFromDays(int64_t z, int* y, int* mo, int* d)
{
    z += 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    // The quotients take the leap days out before dividing by 365. Day 0 has doe 135080, and
    // (135080 - 92 + 3 - 0) / 365 gives 369.
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    *d = int(doy - (153 * mp + 2) / 5 + 1);
    *mo = int(mp < 10 ? mp + 3 : mp - 9);
    *y = int(yoe + era * 400 + (*mo <= 2));
}
