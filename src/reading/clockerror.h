// A meter's clock against the PC's. The meters hold the years 1984-2014
// only, so a clock is set on purpose to another year of the same calendar
// (the same weekday on 1 January, the same leap day); that shift of whole
// years is not an error of the clock, and what is left of the offset is.
#pragma once
#include <cstdint>

#include "reading/reading.h"

struct ClockError {
    int years = 0;     // the meter's year less the PC's, when set to another year on purpose
    int64_t error = 0; // the offset (the PC's time less the meter's) less that shift, in seconds
};

// The error of a clock read at the PC's wall time pc with offset seconds.
ClockError ClockErrorOf(const WallTime& pc, int64_t offset);
