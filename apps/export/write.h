// The export's two forms of a loaded dump: a CSV list for spreadsheets and
// a JSON document for Nightscout's REST API.
#pragma once
#include <string>

#include "export/load.h"

// The CSV list (RFC 4180, CR LF line ends): a header row and one row per
// record.
std::string CsvText(const ExpDump& dump);
// CsvText in parts, for the records of several dumps in one list: the
// header row, and the rows of one dump appended to *out.
std::string CsvHeader();
void CsvRows(const ExpDump& dump, std::string* out);

// {"entries":[...],"treatments":[...]}: glucose readings as "mbg" entries,
// the other records as treatments of the kinds and at the times that
// export/nightscout.h gives. *left gets the count of each kind left out
// ("1 check-solution, 2 high"), "" when none was.
std::string JsonText(const ExpDump& dump, std::string* left);

// JsonText in parts, for several dumps in one document: each dump's
// entries and treatments added (the seconds rule applied within each), then
// the document of them all.
struct JsonParts {
    std::string entries, treatments; // the items, each after "\n" or ",\n"
    int leftOut[ExpCarb + 1] = {};
};
void JsonAdd(const ExpDump& dump, JsonParts* parts);
std::string JsonDoc(const JsonParts& parts, std::string* left);

// "1996-03-30T08:25:00-05:00": local date and time with the UTC offset.
std::string IsoTime(const ExpRec& r);
