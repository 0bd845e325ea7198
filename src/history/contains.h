// Whether the history already holds a download's readings: what must be
// true before the meter's memory may be cleared.
#pragma once
#include "history/db.h"

#include <string>
#include <vector>

// How many of the download's readings the history lacks: per meter (the
// header's serial number), a line counts as held when the history keeps
// its reading (RecordKey) at least as many times as the download holds
// it. *missing is 0 when every reading is held.
DbResult HistoryMissing(Db& db, const std::string& header, const std::vector<std::string>& lines,
                        int* missing);
