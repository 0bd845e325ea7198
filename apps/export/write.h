// The export's CSV and JSON of a loaded dump, kept for glytab-meter until it
// reads Reading itself: export/filelist.h over the dump's readings.
#pragma once
#include <string>

#include "export/load.h"

std::string CsvText(const ExpDump& dump);
std::string JsonText(const ExpDump& dump, std::string* left);
