// A period of the readings' true time (WallSeconds, both ends included, an
// end open at INT64_MIN or INT64_MAX) in words, as refusals and listings
// give it.
#pragma once
#include <cstdint>
#include <string>

// "from 2026-01-01 to 2026-03-31", "from 2026-01-01 on", "up to
// 2026-03-31", "at any time": whole days, as assignments run.
std::string PeriodText(int64_t since, int64_t until);
// YYYY-MM-DD of a period's end; "-" for an open one.
std::string PeriodDay(int64_t s);
