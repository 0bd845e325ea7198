// Times as glytab-meter writes them and reckons with them.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>

// The PC's local time ISO 8601 with its UTC offset ("2026-12-25T17:05:09+01:00").
std::string PcTimeText(time_t t);
// Seconds of a naive date and time since 1970-01-01 00:00.
int64_t CivilSeconds(int y, int mo, int d, int h, int mi, int s);
// The PC's local wall time at t, as CivilSeconds counts.
int64_t LocalSeconds(time_t t);
// The latest year in 1984-2014 whose calendar is the year's (the same
// weekday on 1 January and the same leap day).
int EquivalentYear(int year);
