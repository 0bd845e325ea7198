// Entries of the meter subsystem that are still being written; removed
// when the real ones land.
#include "meter/menus.h"

void StatusMenu() {}
void DateTimeMenu() {}
void ZeroDatalog() {}
