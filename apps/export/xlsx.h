// The export's list as an .xlsx workbook: one sheet of the CSV's columns
// with typed cells, for spreadsheets that would read the CSV's times, or
// its decimals under another locale, as text.
#pragma once
#include <string>
#include <vector>

#include "export/load.h"

// Writes the header row and every record of dumps, one dump after the
// other, as CsvHeader and CsvRows do: local_time a date cell
// ("yyyy-mm-dd hh:mm:ss"), the values numbers, the other fields text
// (date_time too: a cell holds no UTC offset), empty fields empty cells;
// the header row bold and frozen, each column as wide as its longest text.
// The workbook goes to a temporary file beside path that replaces path
// only when complete. false, with why, when it could not be written (path
// is then as it was).
bool WriteXlsx(const std::vector<ExpDump>& dumps, const char* path, std::string* why);
