// The export's two forms of a loaded dump: a CSV list for spreadsheets and
// a JSON document for Nightscout's REST API.
#pragma once
#include <string>

#include "export/load.h"

// The CSV list (RFC 4180, CR LF line ends): a header row and one row per
// record.
std::string CsvText(const ExpDump& dump);

// {"entries":[...],"treatments":[...]}: glucose readings as "mbg" entries,
// the other records as treatments of the kinds and at the times that
// export/nightscout.h gives. *left gets the count of each kind left out
// ("1 check-solution, 2 high"), "" when none was.
std::string JsonText(const ExpDump& dump, std::string* left);

// "1996-03-30T08:25:00-05:00": local date and time with the UTC offset.
std::string IsoTime(const ExpRec& r);
