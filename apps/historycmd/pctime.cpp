/*
 * Reads the time through a replaceable function, null meaning the system's clock.
 */
#include "historycmd/pctime.h"

#include <ctime>

static int64_t (*Clock)() = nullptr;

int64_t HistoryNow() { return Clock ? Clock() : int64_t(time(nullptr)); }

void SetHistoryClock(int64_t (*now)()) { Clock = now; }
