// Every verified download into the history: the meter's clock read right
// after the dump, the download added in one transaction, and the message
// when the history cannot take it.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>

#include "history/add.h"
#include "history/open.h"
#include "meter/ask.h"

// The place that archives nothing: the default where no place is given.
HistPlace HistoryOff();

// Makes the place's folder, opens the history and adds the download.
HistAdded ArchiveTo(const HistPlace& place, const HistDownload& d);

// The DumpBuffer's download, just verified, as the history takes it, with
// the meter's clock read through a right after the dump when readClock
// (a.ready is not asked again; no clock offset when it does not answer).
// The buffer holds at least its header.
HistDownload DownloadRecord(const MeterAsk& a, bool readClock);

// The DumpBuffer's download, just verified, into the history at place:
// the meter's clock read through a right after the dump (a.ready is not
// asked again; no clock offset when it does not answer), the download
// added in one transaction by a child process (platform/apart.h; here
// when none can be made). Nothing at all with place.off or an empty
// buffer (the result is then ok, count 0).
HistAdded ArchiveDownload(const MeterAsk& a, const HistPlace& place);

// The dump menu's archiving: ArchiveDownload on the screens' answers, and
// on failure the message screen and a line at the exit.
void ArchiveDump(const HistPlace& place);
