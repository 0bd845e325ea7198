// Adds one verified download or imported file to the history: its meter,
// the download itself and its records, all in one transaction.
#pragma once
#include "history/db.h"

#include <string>
#include <vector>

enum HistSource { HistFromDownload, HistFromFile };

struct HistDownload {
    std::string header;             // the stored header line
    std::vector<std::string> lines; // the record lines, each verified
    bool profile = false;           // a Profile's dump ("DMI" lines)
    HistSource source = HistFromDownload;
    std::string fileName; // for HistFromFile
    std::string sha256;   // the file's, in hex; empty when not known
    std::string pcTime;   // the PC's time of the download
    // The meter's clock read after the download: its reply as it came and
    // the PC's time less the meter's, in seconds.
    bool hasClock = false;
    std::string meterClock;
    int64_t clockOffset = 0;
};

struct HistAdded {
    DbResult result;
    int count = 0; // the records the download held
    int fresh = 0; // readings the history did not hold before
};

// Each line read by ReadingFromLine (in the header's date order) and
// counted by the identity rule (reading/identity.h): the same reading in
// other units, date order, time form or language adds nothing, a reading
// one download held k times is k readings. The readings take the TrueOffset
// of clockOffset when the clock was read. A line that is not a reading of
// the calendar fails the whole download. On any failure nothing has
// changed.
HistAdded AddDownload(Db& db, const HistDownload& d);

// The part of a stored line before its checksum, without the line end:
// what version 1 of the history keyed its readings by.
std::string RecordKey(const std::string& line);
