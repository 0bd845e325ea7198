// The history's readings of some meters in time order, as the commands take
// them one at a time: the stored lines converted with ReadingFromLine under
// their first download's header, each with its copies, record id and that
// download's clock offset.
#pragma once
#include <cstddef>
#include <vector>

#include "history/db.h"
#include "history/records.h"
#include "historycmd/export_gather.h"
#include "reading/reading.h"

struct HistQuery {
    std::vector<HistMeter> meters; // every one of them, interleaved by time
    DayRange days;                 // of the chosen time's local date
    bool meterTime = false;        // order and days by the meter's own time
};

struct HistReadings {
    std::vector<Reading> all;
    size_t next = 0;
    // lines left out: "meter SERIAL: " in front of each (after skip)
    std::vector<std::string> errors;
    std::vector<size_t> skip; // the length of that prefix
};

DbResult OpenHistReadings(Db& db, const HistQuery& q, HistReadings* c);
// The next reading; false after the last.
bool NextHistReading(HistReadings* c, Reading* r);

// One meter's readings in the meter's own order, newest first, for a dump
// file: each download's order kept (a meter lists its readings as it made
// them, whatever its clock said), the downloads merged by the meter's time
// (the earlier download first on a tie); those of days by the meter's date.
// Each reading once, with its copies in times.
DbResult ReadMeterOrder(Db& db, const HistMeter& meter, const DayRange& days,
                        std::vector<Reading>* newestFirst, std::vector<std::string>* errors);
