// Every verified download into the history: the meter's clock read right
// after the dump, the download added in one transaction, and the message
// when the history cannot take it.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>

#include "history/add.h"
#include "history/open.h"

// The place that archives nothing: the default where no place is given.
HistPlace HistoryOff();

// The PC's time t as its local time in ISO 8601 with the UTC offset,
// "2026-12-25T17:05:09+01:00".
std::string PcTimeText(time_t t);

// The PC's local wall time at t less the meter's clock reply (read in the
// date order), in seconds. false when the reply holds no date and time.
bool ClockOffset(const char* reply, int order, time_t t, int64_t* offset);

// Makes the place's folder, opens the history and adds the download.
HistAdded ArchiveTo(const HistPlace& place, const HistDownload& d);

// The DumpBuffer's download, just verified, with the meter's clock when it
// answers; on failure the message screen and a line at the exit. Nothing
// at all with place.off.
void ArchiveDump(const HistPlace& place);
