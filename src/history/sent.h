// What upload has sent: the copies of records a Nightscout site has
// acknowledged, by the site's address.
#pragma once
#include "history/db.h"

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

struct HistSent {
    int64_t record = 0; // records.id
    int copy = 0;       // which of the times the record is held, from 0
    bool entry = true;  // an entry, else a treatment
};

// The (record, copy) pairs of a meter that url has acknowledged.
DbResult ReadSent(Db& db, const std::string& url, int64_t meter,
                  std::set<std::pair<int64_t, int>>* sent);
// Marks them all as acknowledged by url, in one transaction; those already
// marked stay as they are.
DbResult MarkSent(Db& db, const std::string& url, const std::vector<HistSent>& items);
