// The meters a companion's command covers: the one of --meter, else all.
#pragma once
#include <vector>

#include "history/db.h"
#include "history/records.h"

// serial: --meter's value, or nullptr for every meter (by serial number).
// *found false when the history has no meter of serial (meters then empty).
DbResult PickMeters(Db& db, const char* serial, std::vector<HistMeter>* meters, bool* found);
