// The lab's A1C results a history keeps, one a day: added, listed,
// removed.
#pragma once
#include "history/db.h"

#include <string>
#include <vector>

struct HistA1c {
    std::string day;     // YYYY-MM-DD of the sample
    double value = 0;    // as the lab gave it
    std::string unit;    // "%" or "mmol/mol"
    std::string entered; // when it was added (UTC, ISO 8601)
};

// Adds the result of its day, replacing one of that day (*replaced then).
DbResult AddA1c(Db& db, const HistA1c& a, bool* replaced);
// Every result, oldest day first.
DbResult ListA1c(Db& db, std::vector<HistA1c>* rows);
// Removes the day's result; *found whether there was one.
DbResult RemoveA1c(Db& db, const std::string& day, bool* found);
