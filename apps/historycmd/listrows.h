// The lines of the meters and downloads listings: tab-separated fields
// (a tab, line end or backslash in a field shown as \t, \n, \r, \\), the
// header line a terminal gets, and the JSON form of the same rows.
#pragma once
#include <string>
#include <vector>

#include "history/list.h"

// A field for a tab-separated line.
std::string TsvField(const std::string& text);

// A JSON string of text; a byte that is not part of well-formed UTF-8 is
// taken as the Latin-1 letter it would be.
std::string JsonString(const std::string& text);

// A meter's clock more than 5 minutes off the PC's at its last download
// with a clock read; the warning line that says so.
bool ClockFarOff(const HistMeterRow& m);
std::string ClockWarning(const HistMeterRow& m);

std::string MetersHeaderLine();
std::string MeterLine(const HistMeterRow& m);
std::string MetersJson(const std::vector<HistMeterRow>& rows);

std::string DownloadsHeaderLine();
std::string DownloadLine(const HistDownloadRow& d);
std::string DownloadsJson(const std::vector<HistDownloadRow>& rows);
