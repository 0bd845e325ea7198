// Whether the history already holds a download's readings: what must be
// true before the meter's memory may be cleared.
#pragma once
#include "history/db.h"

#include <string>
#include <vector>

// How many of the download's readings the history lacks: per meter (the
// header's serial number), the readings AddDownload would count as new by
// the identity rule (reading/identity.h), whatever form printed them.
// *missing is 0 when every reading is held; a line that is not a reading
// is an error.
DbResult HistoryMissing(Db& db, const std::string& header, const std::vector<std::string>& lines,
                        int* missing);
