// The report's readings: every meter's records out of raw dump files or
// out of the history, each line converted by the one reading converter,
// each at the time the report shows (the true time, or the meter's own).
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "companion/exits.h"
#include "history/people.h"
#include "report/period.h"
#include "report/report.h"

struct RepSource {
    std::vector<RepMeter> meters;
    std::vector<bool> mmol;   // for each meter: its header's units are mmol/L
    std::vector<RepRec> recs; // oldest first
    std::string title;        // the first "TTL:" line's title (code page 437), "" when none
};

// The exit statuses of glytab-report: those of every companion
// (companion/exits.h), and its own for printing.
enum { RepPrintFailed = 4 };

// Whether a header's units field (" MG/DL", "MMOL/L") is mmol/L.
bool UnitsAreMmol(const std::string& units);

// Reads the raw dump files; meter: only that serial number (nullptr:
// all). A reading several files hold is taken as often as the one file
// that holds it most, whatever units, date order or time form each file
// gave it in; order: OrderMDY or OrderDMY over the headers', else
// OrderNone. Lines left out are said on err; CompBadInput, said on err,
// when a file cannot be read, is no regular file of at most 1 MiB
// (companion/infile.h; "-": the standard input) or no
// dump file, or no file is of the meter. A file's readings have no clock
// offset: their time is the meter's.
int ReadDumpFiles(const std::vector<const char*>& files, const char* meter, int order,
                  RepSource* src, FILE* err);

// Reads the readings of every meter (or one) of the history at path,
// which must exist, that the period wish can hold: its days, or without an
// end the days up to the last reading (and at times a few records more);
// oldest first, each at its true time (its download's clock offset added)
// unless meterTime. person (nullptr: everyone's): only the readings of
// that person's assignments, the person as FindPerson finds it (a name,
// an identifier or a number) into *who. Each reading with its flag
// (Reading::flag) when the history set it aside. CompDbFailed when the
// history cannot be used, CompBadInput when it has no such meter or
// person; said on err.
int ReadHistory(const std::string& path, const char* meter, const char* person, bool meterTime,
                const RepPeriodWish& wish, RepSource* src, HistPerson* who, FILE* err);
