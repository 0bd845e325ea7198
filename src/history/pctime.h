// The PC's time as the history keeps it, and the meter's clock against it.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>

// The PC's time t as its local time in ISO 8601 with the UTC offset,
// "2026-12-25T17:05:09+01:00".
std::string PcTimeText(time_t t);

// The PC's local wall time at t less the meter's clock reply (read in the
// date order), in seconds. false when the reply holds no date and time.
bool ClockOffset(const char* reply, int order, time_t t, int64_t* offset);
