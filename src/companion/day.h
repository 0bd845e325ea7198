// The companions' date options: a day written YYYY-MM-DD.
#pragma once
#include <cstdint>

// Days counted as DaysFromCivil counts them, both ends included; the whole
// calendar when not given.
struct DayRange {
    int64_t since = INT64_MIN, until = INT64_MAX;
};

// A day YYYY-MM-DD of the calendar as a day number (DaysFromCivil); false
// for any other text or a day the calendar has not (2026-02-30).
bool ReadDay(const char* text, int64_t* day);
