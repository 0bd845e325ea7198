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

// Per meter, lines with the same text before the checksum are one reading;
// the history keeps for each the largest number of times one download held
// it. On any failure nothing has changed.
HistAdded AddDownload(Db& db, const HistDownload& d);

// The part of a stored line that names its reading: the text before the
// checksum, without the line end.
std::string RecordKey(const std::string& line);
