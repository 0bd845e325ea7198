/*
 * Checks the shape, then the digits, then the calendar, and writes the day number only when all
 * three pass.
 */
#include "companion/day.h"

#include <cstring>
#include <initializer_list>

#include "dump/fields.h"

bool ReadDay(const char* t, int64_t* day)
{
    // The length test comes first, so the fixed indexes up to 9 stay inside the text.
    if (strlen(t) != 10 || t[4] != '-' || t[7] != '-')
        return false;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (t[i] < '0' || t[i] > '9')
            return false;
    int y = (t[0] - '0') * 1000 + (t[1] - '0') * 100 + (t[2] - '0') * 10 + (t[3] - '0');
    int mo = (t[5] - '0') * 10 + (t[6] - '0');
    int d = (t[8] - '0') * 10 + (t[9] - '0');
    if (mo < 1 || mo > 12 || d < 1)
        return false;
    // a day past its month's end comes back as another day
    int y2, mo2, d2;
    int64_t n = DaysFromCivil(y, mo, d);
    CivilFromDays(n, &y2, &mo2, &d2);
    if (y2 != y || mo2 != mo || d2 != d)
        return false;
    *day = n;
    return true;
}
