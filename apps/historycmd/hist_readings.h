// The history's readings as the commands ask for them: in time order from
// the history's cursor, or one meter's in the meter's own order for a dump
// file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "history/db.h"
#include "history/records.h"
#include "companion/day.h"
#include "history/readings.h"
#include "reading/reading.h"

// The readings of one meter (meter not null) or of every one, interleaved
// by time, of the days given by the chosen time's local date.
ReadingQuery HistQueryOf(const HistMeter* meter, const DayRange& days, bool meterTime);

// One meter's readings in the meter's own order, newest first, for a dump
// file: each download's order kept (a meter lists its readings as it made
// them, whatever its clock said), the downloads merged by the meter's time
// (the earlier download first on a tie); those of days by the meter's date.
// Each reading once, with its copies in times.
DbResult ReadMeterOrder(Db& db, const HistMeter& meter, const DayRange& days,
                        std::vector<Reading>* newestFirst, std::vector<std::string>* errors);

// Whether each download of the meters showed mmol/L, by downloads.id: a
// HIGH's line shows no units, its download's header does (fields.h
// HighUnits). A header that does not read takes its meter's units.
DbResult ReadDownloadUnits(Db& db, const std::vector<HistMeter>& meters,
                           std::map<int64_t, bool>* mmol);
