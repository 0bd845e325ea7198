// Readings set aside without deleting them: a flag on one reading, or on a
// period of one meter, with why (reading/flag.h), the user's reason and
// when it was set. Removing the flag undoes it.
#pragma once
#include "history/db.h"

#include <cstdint>
#include <string>
#include <vector>

struct HistFlag {
    int64_t id = 0;
    int64_t meter = 0;  // meters.id
    std::string serial; // the meter's, when read back
    int64_t record = 0; // records.id of the one reading, 0 for a period
    // a period: by the readings' true time (WallSeconds), both included
    int64_t since = 0, until = 0;
    int why = 0;        // a ReadingFlag
    std::string reason; // free text, may be empty
    std::string set;    // when it was set (UTC, ISO 8601)
};

// Adds f (its id into *id). A record that is not of f's meter, or a period
// whose end comes before its start, is refused: *refused says why and
// nothing is written.
DbResult AddFlag(Db& db, const HistFlag& f, int64_t* id, std::string* refused);
// The flags of a meter (0: of every meter), oldest first.
DbResult ListFlags(Db& db, int64_t meter, std::vector<HistFlag>* rows);
// Removes the flag id; *found whether there was one.
DbResult RemoveFlag(Db& db, int64_t id, bool* found);
