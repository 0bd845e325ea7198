// The PC's time as the history keeps it: local time in ISO 8601 with its
// offset from UTC ("2026-12-25T17:05:09+01:00"), and the clock it is read
// from, which the tests set.
#pragma once
#include <cstdint>
#include <string>

#include "history/pctime.h" // PcTimeText

// Seconds since 1970; time() unless a test has set its own clock.
int64_t HistoryNow();
void SetHistoryClock(int64_t (*now)());
