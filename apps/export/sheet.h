// glytab-export's workbook: the readings of a file in the file the user
// named, through the companions' output writer.
#pragma once
#include <string>
#include <vector>

#include "reading/reading.h"

// At the meter's times, in the order given. false, with why (without the
// name), when it could not be written: a file there is then as it was.
bool WriteSheet(const std::vector<Reading>& readings, const char* name, std::string* why);
