#include "reading/clockerror.h"

static bool Leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

static int Jan1(int y)
{
    WallTime t;
    t.y = y, t.mo = 1, t.d = 1;
    int64_t days = WallSeconds(t) / 86400;
    return int(((days % 7) + 7) % 7);
}

static bool SameCalendar(int a, int b) { return Jan1(a) == Jan1(b) && Leap(a) == Leap(b); }

static int64_t Abs(int64_t v) { return v < 0 ? -v : v; }

ClockError ClockErrorOf(const WallTime& pc, int64_t offset)
{
    ClockError e;
    e.error = offset;
    int64_t at = WallSeconds(pc);
    WallTime meter = WallFromSeconds(at - offset);
    // the meter's date in the PC's year (or the one either side, across a
    // new year), when the two years share their calendar
    for (int y = pc.y - 1; y <= pc.y + 1; ++y) {
        if (y == meter.y || !SameCalendar(y, meter.y))
            continue;
        WallTime moved = meter;
        moved.y = y;
        // within half a year: the nearest year of that calendar, not the
        // next one 28 years on
        int64_t left = at - WallSeconds(moved);
        if (Abs(left) < 183 * 86400 && Abs(left) < Abs(e.error)) {
            e.error = left;
            e.years = meter.y - y;
        }
    }
    return e;
}
