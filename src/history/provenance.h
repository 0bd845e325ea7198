// Where a history's readings came from: every download and import with its
// stored header, its file's digest and its lines' checksums checked again.
#pragma once
#include "history/db.h"

#include <cstdint>
#include <string>
#include <vector>

struct HistOrigin {
    std::string serial, model; // model: "onetouch" or "profile"
    std::string pcTime;
    bool fromFile = false;
    std::string fileName, sha256; // "" when none
    std::string header;           // the header line as stored
    int64_t records = 0;          // the record lines it held
    int64_t verified = 0;         // of those, lines whose checksum is right
    bool headerOk = false;
    bool hasClock = false;
    int64_t clockOffset = 0; // the PC's time less the meter's, seconds
};

// Every download and import, oldest first; only the meter's when serial is
// not empty.
DbResult ListOrigins(Db& db, const std::string& serial, std::vector<HistOrigin>* rows);
