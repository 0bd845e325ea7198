// The export's CSV list (RFC 4180, CR LF line ends): a header row and one
// row per reading, written a row at a time.
#pragma once
#include <string>

#include "export/when.h"
#include "reading/reading.h"

// The columns, in order. The clock, flag and flag_reason columns come last
// and only in lists of the history (CsvClock), so that the others keep
// their places: clock "corrected" for a time set right by its download's
// clock offset, "meter" for the meter's own; flag the name of why the
// reading is set aside (reading/flag.h) and the user's reason, both empty
// for a reading that is not.
enum { CsvCols = 12, CsvHistCols = 3, CsvClock = 1 };
extern const char* const CsvHead[CsvCols + CsvHistCols];

std::string CsvHeader(int flags);
// The row of r at time t, appended to *out.
void CsvRow(const Reading& r, const ExportTime& t, int flags, std::string* out);
// The clock column's value.
const char* ClockText(const ExportTime& t);
// The flag_reason column's value: the reason as text that a spreadsheet
// cannot take for a formula, printable ASCII.
std::string FlagReasonText(const Reading& r);
