// The history's soundness: SQLite's integrity and foreign key checks, the
// schema version, that every download holds exactly its records and that
// every stored line has the checksum its meter gave it.
#pragma once
#include "history/db.h"

#include <cstdint>
#include <string>
#include <vector>

struct HistCheck {
    int64_t version = 0;
    std::vector<std::string> problems; // none when sound
};

// A failure to run the checks comes back as the result; what they found
// is in check->problems.
DbResult CheckHistory(Db& db, HistCheck* check);
