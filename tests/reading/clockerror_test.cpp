// A meter's clock error: a year set on purpose to one of the same calendar
// is no error; what is left of the offset is, across a new year too.
#include <gtest/gtest.h>

#include "reading/clockerror.h"

namespace {

WallTime At(int y, int mo, int d, int h, int mi, int s = 0)
{
    WallTime t;
    t.y = y, t.mo = mo, t.d = d, t.h = h, t.mi = mi, t.s = s;
    return t;
}

TEST(ClockError, YearsSetOnPurposeTakenOut)
{
    struct {
        const char* name;
        WallTime pc, meter;
        int years;
        int64_t error;
    } cases[] = {
        {"the PC's own year, 5 minutes slow", At(2027, 1, 3, 17, 0), At(2027, 1, 3, 16, 55), 0,
         300},
        {"2010 for 2027, 7 minutes fast", At(2027, 1, 3, 17, 0), At(2010, 1, 3, 17, 7), -17, -420},
        {"2010 for 2027, right", At(2027, 6, 30, 8, 0, 1), At(2010, 6, 30, 8, 0), -17, 1},
        {"2009 for 2026, slow across the new year", At(2027, 1, 1, 0, 1), At(2009, 12, 31, 23, 58),
         -17, 180},
        {"a leap year's 29 February, 1996 for 2024", At(2024, 2, 29, 12, 0), At(1996, 2, 29, 12, 2),
         -28, -120},
        {"a day off in its own year stays a day", At(2027, 1, 3, 17, 0), At(2027, 1, 2, 17, 0), 0,
         86400},
        {"a year of another calendar is all error", At(2027, 1, 3, 17, 0), At(2000, 1, 3, 17, 0), 0,
         WallSeconds(At(2027, 1, 3, 17, 0)) - WallSeconds(At(2000, 1, 3, 17, 0))},
    };
    for (const auto& c : cases) {
        ClockError e = ClockErrorOf(c.pc, WallSeconds(c.pc) - WallSeconds(c.meter));
        EXPECT_EQ(e.years, c.years) << c.name;
        EXPECT_EQ(e.error, c.error) << c.name;
    }
}

} // namespace
