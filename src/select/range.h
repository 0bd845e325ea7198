// Time ranges: the range in use, its test and the range menu.
#pragma once

// Number 1-6 of the time range in use, 0 when none; while it is set the
// walks over the dump ask the record parser for the minutes.
extern int CurRange;

// Takes start and end of the range in use for InRange (start of a graph).
void TakeRange();
// Whether t (minutes since midnight) lies in the range taken; the start
// is inclusive, the end exclusive; a range may cross midnight.
bool InRange(int t);
void RangeMenu(); // graph menu key R
// Frees slot k (0-5) of the range table.
void ClearRange(int k);
