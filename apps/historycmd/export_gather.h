// One meter's readings out of the history as a loaded dump, for
// glytab-report until it reads Reading itself: the history's readings
// (historycmd/hist_readings.h), each copy a record, newest first as a meter
// lists them; then chosen by date.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "export/load.h"
#include "history/db.h"
#include "history/records.h"

struct HistMeterDump {
    ExpDump dump;                    // serial and model, the records
    std::vector<std::string> errors; // lines left out, with why
};

// trueTime: each reading at its true time (the meter's plus its first
// download's clock offset), else at the meter's.
DbResult GatherMeter(Db& db, const HistMeter& meter, bool trueTime, HistMeterDump* out);

// A day as days since 1970-01-01.
struct DayRange {
    int64_t since = INT64_MIN, until = INT64_MAX; // both included
};
// "YYYY-MM-DD", a date of the calendar; false otherwise.
bool ReadDay(const char* text, int64_t* day);
