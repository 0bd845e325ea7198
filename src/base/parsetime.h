// The time-of-day parser shared by time ranges, the dump records' time
// field and the Profile reformatting.
#pragma once

// Reads a time of day at *cur (24-hour or AM/PM form) and returns minutes
// since midnight (0-1499), moving *cur past the time and the spaces after
// it. On error returns -1, leaves *cur alone and appends one of "has a bad
// hour value.", "has a bad minute value.", "has a bad AM/PM indicator." to
// msg (which may be nullptr when the caller has no use for it).
int ParseTime(const char** cur, char* msg);
