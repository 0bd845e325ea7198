// The texts of the history's listings: a meter's units and dates, a clock
// offset.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// "mg/dL" or "mmol/L" for the header's units field, else the field
// without its blanks.
std::string UnitsText(const std::string& units);

// The earliest and latest of a meter's date texts as YYYY-MM-DD, read in
// the order of its date format; false when none of them is a date.
bool DateSpan(const std::vector<std::string>& dates, const std::string& dateFmt, std::string* first,
              std::string* last);

// The PC's time less the meter's: "+00:03:12", "-2d 01:00:00".
std::string OffsetText(int64_t seconds);
