// What the history holds, read back for listing: its meters with their
// readings, its downloads and imports, and whether a file was imported
// before.
#pragma once
#include "history/db.h"

#include <cstdint>
#include <string>
#include <vector>

struct HistMeterRow {
    std::string serial, model, units, dateFmt, timeFmt;
    int64_t readings = 0;           // every repeat counted
    std::vector<std::string> dates; // the meter's date texts, each once, in its date order
    int64_t first = 0,
            last = 0;         // its earliest and latest own time (WallSeconds); 0 without readings
    std::string lastDownload; // the PC's time of its newest download (not import), or empty
    // the PC's time less the meter's at the newest download whose clock was
    // read, in seconds
    bool hasClock = false;
    int64_t clockOffset = 0;
    // of that offset, the clock's error once a year set on purpose is taken
    // out (reading/clockerror.h), and that year's shift
    int64_t clockError = 0;
    int clockYears = 0;
    // how the error changes in 30 days: between the first and the last
    // download with a clock read, when they are a day apart or more
    bool hasDrift = false;
    int64_t drift = 0;
    std::string person; // filled by the caller (history/people.h); empty when no one's
};

struct HistDownloadRow {
    std::string serial;
    std::string pcTime;
    bool fromFile = false;
    std::string fileName;
    int64_t records = 0, fresh = 0;
    bool hasClock = false;
    int64_t clockOffset = 0; // the PC's time less the meter's, in seconds
};

// Every meter, in the order the history first met them, with its clock.
DbResult ListMeters(Db& db, std::vector<HistMeterRow>* rows);

// Every download and import, oldest first; only the meter's when serial
// is not empty.
DbResult ListDownloads(Db& db, const std::string& serial, std::vector<HistDownloadRow>* rows);

// Whether the history holds a meter of that serial number.
DbResult HasMeter(Db& db, const std::string& serial, bool* found);

// Whether a file of these bytes (SHA-256 in hex) was imported before.
DbResult HasImport(Db& db, const std::string& sha256, bool* found);
