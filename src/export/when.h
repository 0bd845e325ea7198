// A reading's time as the export writes it: the true time (the meter's
// plus its download's clock offset) or the meter's own, in the zone in use,
// with its instant and UTC offset.
#pragma once
#include <cstdint>
#include <string>

#include "reading/reading.h"

struct ExportTime {
    WallTime local;        // the local date and time written
    int64_t utc = 0;       // seconds since 1970
    int offset = 0;        // seconds east of UTC
    bool trueTime = false; // set right by the download's offset
};

// The reading's time (ReadingTime) in the zone in use (UseZone).
ExportTime ExportTimeOf(const Reading& r, bool meterTime);
// The same time moved to another instant, its UTC offset kept.
ExportTime ExportAt(const ExportTime& t, int64_t utc);
// "1996-03-30T08:25:00-05:00": the local date and time with the UTC offset.
std::string IsoTime(const ExportTime& t);
// "1996-03-30 08:25:00", as spreadsheets read a date and time.
std::string SheetTime(const ExportTime& t);
// Days since 1970-01-01 of the local date.
int64_t ExportDay(const ExportTime& t);
