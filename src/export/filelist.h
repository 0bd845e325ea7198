// The CSV and JSON texts of one dump file's readings, at the meter's times
// and in the file's order (newest first, as the meter lists them).
#pragma once
#include <string>
#include <vector>

#include "reading/reading.h"

std::string CsvOfReadings(const std::vector<Reading>& readings);
// The seconds rule given over all of them, the oldest of a minute first
// (the last in the file); *left: the kinds left out ("1 high"), or "".
std::string JsonOfReadings(const std::vector<Reading>& readings, std::string* left);
