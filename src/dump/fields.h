// The date and time fields of a dump record read as a calendar date and a
// time of day.
#pragma once
#include <cstdint>

enum { OrderNone = 0, OrderMDY = 1, OrderDMY = 2 };

// The order of a header's date format field (" M.D.Y.  " or " D.M.Y.  "),
// else OrderNone.
int HdrDateOrder(const char* fmt);

// A date field such as "03/30/96" or "30/03/96" (one or two digits each,
// blanks ignored) in the given order. Two-digit years 70-99 are 1970-1999,
// 00-69 are 2000-2069. false unless it is a date of the calendar.
bool ReadDate(const char* text, int order, int* y, int* mo, int* d);

// A time field ("08:25:00   ", " 8:25:00 AM") read by the program's
// time-of-day parser, seconds kept. false for a bad time, hour 24 too.
bool ReadTime(const char* text, int* h, int* mi, int* s);

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int y, int mo, int d);
// The date of a day counted as DaysFromCivil counts it.
void CivilFromDays(int64_t day, int* y, int* mo, int* d);

// The meter's clock reply ("F \"SAT\",\"03/30/96\",\"08:25:00   \"", the
// leading "F" optional) read in the given date order. false unless it holds
// a date of the calendar and a time.
bool ReadClockFields(const char* reply, int order, int* y, int* mo, int* d, int* h, int* mi,
                     int* s);
