// The export's CSV list (RFC 4180, CR LF line ends): a header row and one
// row per reading, written a row at a time.
#pragma once
#include <string>

#include "export/when.h"
#include "reading/reading.h"

// The columns, in order. The clock column comes last and only in lists of
// the history (CsvClock): "corrected" for a time set right by its
// download's clock offset, "meter" for the meter's own.
enum { CsvCols = 12, CsvClock = 1 };
extern const char* const CsvHead[CsvCols + 1];

std::string CsvHeader(int flags);
// The row of r at time t, appended to *out.
void CsvRow(const Reading& r, const ExportTime& t, int flags, std::string* out);
// The clock column's value.
const char* ClockText(const ExportTime& t);
