// Reading the history back: its meters, their downloads' headers and clock
// offsets, and their records, each with the first download that held it.
#pragma once
#include "history/db.h"

#include <cstdint>
#include <string>
#include <vector>

struct HistMeter {
    int64_t id = 0;
    std::string serial;
    bool profile = false; // a Profile ("DMI" lines), else a One Touch II
    std::string units, dateFmt, timeFmt;
};

// Every meter, by serial number.
DbResult ReadMeters(Db& db, std::vector<HistMeter>* meters);
// The meter of a serial number; *found false when the history has none.
DbResult FindMeter(Db& db, const std::string& serial, HistMeter* meter, bool* found);

struct HistDownloadHdr {
    int64_t id = 0;
    std::string header; // the stored header line
    bool hasOffset = false;
    int64_t clockOffset = 0; // the PC's local time less the meter's, seconds
};

// The downloads of a meter, oldest first.
DbResult ReadDownloadHdrs(Db& db, int64_t meter, std::vector<HistDownloadHdr>* downloads);

struct HistRecord {
    int64_t id = 0;
    std::string line;  // the stored line, verified
    int times = 1;     // how many times the record is held
    int64_t first = 0; // the first download that held it (lowest id), 0 when none
};

// The records of a meter by their first download, then in the order that
// download held them (a dump's order: newest first). Each is a row of the
// identity rule: a reading held in mg/dL and in mmol/L is one record, kept
// with the line that first brought it. The whole meter at once: readers
// that go through every reading use OpenReadings (history/readings.h).
DbResult ReadRecords(Db& db, int64_t meter, std::vector<HistRecord>* records);

// The true time (WallSeconds) of the record id; *found false when there is
// no such record.
DbResult RecordTrueTime(Db& db, int64_t id, int64_t* at, bool* found);
