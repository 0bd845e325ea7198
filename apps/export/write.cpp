/*
 * Builds CSV and JSON from dump.readings alone; dump.recs plays no part.
 */
#include "export/write.h"

#include "export/filelist.h"

std::string CsvText(const ExpDump& dump) { return CsvOfReadings(dump.readings); }

std::string JsonText(const ExpDump& dump, std::string* left)
{
    return JsonOfReadings(dump.readings, left);
}
