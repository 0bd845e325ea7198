// What the history's tests share: a count from the database, and dump
// lines and headers in a meter's forms (folders and files: tests/support).
#pragma once
#include "history/add.h"
#include "history/db.h"

#include <cstdint>
#include <string>
#include <vector>

// The first column of the first row of sql, as a number.
int64_t QueryInt(Db& db, const char* sql);
// The one column of every row of sql, one line a row.
std::string QueryRows(Db& db, const char* sql);

// How a meter prints: its date order, 12 or 24 hours, its units and its
// language (the day's name).
enum HistForm { MgUs, MmolEu, MgEu24, MmolUs12 };

// A header of serial in form f.
std::string FormHeader(HistForm f, const char* serial = "OT20341157");
// A record line on day d of March 1996 at h:mi in form f; reading as the
// meter prints it ("  117 ", "MM 6.5 "), event as written ("06").
std::string FormLine(HistForm f, int d, int h, int mi, const char* reading,
                     const char* event = "00");
// A download of these lines in form f (its clock not read).
HistDownload FormDownload(HistForm f, const std::vector<std::string>& lines,
                          const char* serial = "OT20341157");
