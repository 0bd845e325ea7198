// The export's list as an .xlsx workbook, through libxlsxwriter in its
// constant-memory mode: one sheet of the CSV's columns with typed cells,
// written a row at a time, for spreadsheets that would read the CSV's times,
// or its decimals under another locale, as text.
#pragma once
#include <cstddef>
#include <string>

#include "export/when.h"
#include "reading/reading.h"

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

enum { XlsxMaxCols = 15 };

struct XlsxSheet {
    lxw_workbook* wb = nullptr;
    lxw_worksheet* ws = nullptr;
    lxw_format *bold = nullptr, *when = nullptr, *tenth = nullptr;
    int flags = 0; // CsvClock: the clock column too
    int row = 0;   // the last written
    size_t width[XlsxMaxCols] = {};
    int err = 0; // the first lxw_error of a write
};

// Starts the workbook in file (which the caller has made ready to be
// replaced) with the CSV's header row (flags as CsvHeader's), bold. false,
// with why, when it cannot be made.
bool XlsxBegin(XlsxSheet* x, const char* file, int flags, std::string* why);
// The row of r at t, as CsvRow: local_time a date cell
// ("yyyy-mm-dd hh:mm:ss"), the values numbers, the other fields text
// (date_time too: a cell holds no UTC offset), empty fields empty cells.
void XlsxRow(XlsxSheet* x, const Reading& r, const ExportTime& t);
// The serial number of w's date cell: at or above its exact date and time
// by less than a microsecond (two from 2079) once printed with 16 digits,
// as the library prints it, so that a spreadsheet that truncates to the second shows the
// second itself.
double XlsxSerial(const WallTime& w);
// The header frozen, each column as wide as its longest text, the file
// written and closed. false, with why, when a write failed.
bool XlsxEnd(XlsxSheet* x, std::string* why);
