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

// Makes the place's folder, opens the history and adds the download.
HistAdded ArchiveTo(const HistPlace& place, const HistDownload& d);

// The DumpBuffer's download, just verified, with the meter's clock when it
// answers; on failure the message screen and a line at the exit. Nothing
// at all with place.off.
void ArchiveDump(const HistPlace& place);
