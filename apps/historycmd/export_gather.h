// One meter's readings out of the history as a dump the export writes:
// each record parsed by the export's loader under the header of the first
// download that held it, repeated as often as the history holds it, newest
// first as the meter lists them; then chosen by date.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "export/load.h"
#include "history/db.h"
#include "history/records.h"

struct HistMeterDump {
    ExpDump dump;                    // serial and model, the records
    std::vector<HistRecord> stored;  // the meter's records as the history holds them
    std::vector<int> from;           // for each of dump.recs, its index in stored
    std::string header;              // the latest download's header
    std::vector<std::string> errors; // lines the loader left out, with why
};

// clockCorrect: each record shifted by its first download's clock offset
// (none when that download has no offset).
DbResult GatherMeter(Db& db, const HistMeter& meter, bool clockCorrect, HistMeterDump* out);

// A day as days since 1970-01-01.
struct DayRange {
    int64_t since = INT64_MIN, until = INT64_MAX; // both included
};
// "YYYY-MM-DD", a date of the calendar; false otherwise.
bool ReadDay(const char* text, int64_t* day);
// Keeps the records whose local date is within range.
void KeepDays(HistMeterDump* m, const DayRange& range);
