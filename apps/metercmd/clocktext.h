// The year glytab-meter sets in a meter whose clock cannot hold the real one.
#pragma once
#include <cstdint>

// The latest year in 1984-2014 whose calendar is the year's (the same
// weekday on 1 January and the same leap day).
int EquivalentYear(int year);
