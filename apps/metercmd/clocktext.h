// The clock's texts of glytab-meter: the ISO form it prints and takes, and
// the year it sets in a meter whose clock cannot hold the real one.
#pragma once
#include <cstdint>
#include <string>

// The latest year in 1984-2014 whose calendar is the year's (the same
// weekday on 1 January and the same leap day).
int EquivalentYear(int year);

// "1996-03-30T08:30[:00]" (or with a blank for the T) as the clock menu's
// "03/30/96 08:30:00", and its full year; false when it is not of that form
// (the date itself is the clock menu's to check).
bool IsoClock(const std::string& iso, std::string* text, int* year);
