#include "clocktext.h"

#include "dump/fields.h"

static bool Leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

static int Jan1(int y) { return int(((DaysFromCivil(y, 1, 1) % 7) + 7) % 7); }

int EquivalentYear(int year)
{
    for (int y = 2014; y >= 1984; --y)
        if (Jan1(y) == Jan1(year) && Leap(y) == Leap(year))
            return y;
    return 0; // every kind of year comes within any 28 years
}
