// The companions' date options: a day written YYYY-MM-DD.
#pragma once
#include <cstdint>

// A day YYYY-MM-DD of the calendar as a day number (DaysFromCivil); false
// for any other text or a day the calendar has not (2026-02-30).
bool ReadDay(const char* text, int64_t* day);
