// The dates and times the people, assignment and flag commands take and
// show: a day YYYY-MM-DD (the companions' date) or a minute of it,
// "YYYY-MM-DD HH:MM", as the history's WallSeconds of the readings' true
// time; and the PC's time now, for when a row was added.
#pragma once
#include <cstdint>
#include <string>

// A day, or a day and a time of day (after a blank or a T, as the dump's
// times read: "07:40", "7:40 PM"): the first second it covers into *from
// and the last into *to (23:59:59 of a day, hh:mm:59 of a minute).
bool ReadWhen(const char* text, int64_t* from, int64_t* to);

// "YYYY-MM-DD HH:MM" of WallSeconds (a day alone: history/period.h).
std::string MinuteText(int64_t s);

// The PC's time now (HistoryNow) in UTC, "2027-01-03T17:05:09Z".
std::string NowUtcText();
// The PC's local wall time now, as WallSeconds.
int64_t NowWall();
