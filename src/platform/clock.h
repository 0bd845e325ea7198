// The PC clock: calendar seconds, local broken-down time, and a monotonic
// microsecond counter for timeouts and pacing. The tests replace it with a
// clock that only moves when the program sleeps or idles.
#pragma once
#include <cstdint>
#include <ctime>

int64_t ClkNowUs();                      // monotonic
time_t ClkTime();                        // calendar seconds
void ClkLocal(time_t t, struct tm* out); // local date and time
void ClkSleepUs(int64_t us);             // a pause (never a spin)

// Injectable clock for the tests: from now on time starts at the given
// calendar second and advances only through ClkSleepUs, the idle call and
// ClkAdvanceUs. ClkUseReal goes back to the host's clock.
void ClkUseFake(time_t calendarStart);
void ClkUseReal();
void ClkAdvanceUs(int64_t us);
bool ClkIsFake();
