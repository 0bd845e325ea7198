// The meter's clock: the clock menu, reading and setting date and time.
#pragma once
#include <cstdint>

extern int MonthDays[12];

// Validates "mm/dd/yy hh:mm[:ss" and builds the "DMT..." command in cmd
// (at least 40 bytes). 1 when valid.
int ChkDateTime(const char* text, char* cmd);

void ReadMeterTime();
void SetMeterTime();
void DateTimeMenu();
