// Time ranges: the range in use, its test and the range menu.
#pragma once

#include "dump/dumpline.h" // CurRange, which the record parser reads

// Takes start and end of the range in use for InRange (start of a graph).
void TakeRange();
// Whether t (minutes since midnight) lies in the range taken; the start
// is inclusive, the end exclusive; a range may cross midnight.
bool InRange(int t);
void RangeMenu(); // graph menu key R
// Frees slot k (0-5) of the range table.
void ClearRange(int k);
