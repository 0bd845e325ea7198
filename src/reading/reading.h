// One reading of a meter, whatever the meter printed it as: the record
// every companion reads and writes (the history, the export, the report,
// the upload, the meter's commands), and the one converter from a parsed
// dump line to it.
#pragma once
#include <cstdint>
#include <string>

#include "dump/dumpline.h"

// What a reading is. The order is the CSV's and the history's (kind
// column): never renumber.
enum ReadingKind {
    RdGlucose,
    RdCheckSol,
    RdCheckStrip,
    RdStripHigh,
    RdMeterErr,
    RdHigh,
    RdInsulin,
    RdBolus,
    RdCarb
};

// The kind's name in the CSV ("check-solution").
const char* ReadingKindName(int kind);

// A wall-clock date and time, as a meter or a PC shows it (no zone).
struct WallTime {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
};
// Seconds since 1970-01-01 00:00 of the same wall clock, and back.
int64_t WallSeconds(const WallTime& t);
WallTime WallFromSeconds(int64_t s);

struct Reading {
    int64_t id = 0;       // the history's record; 0 when read from a file
    int64_t meterId = 0;  // the history's meter (meters.id); 0 when read from a file
    int64_t download = 0; // the history's first download that held it; 0 from a file
    std::string serial;   // the meter's serial number, blanks trimmed
    bool profile = false;
    WallTime meter; // the meter's own date and time
    int kind = RdGlucose;
    int event = 0;        // 0-15; -1 for insulin records (their field is the type)
    int insulinType = -1; // 0-15 for insulin records, else -1
    // glucose kinds (and a meter error that shows a number): the value as
    // the meter showed it, in its units, and in mg/dL
    bool hasValue = false;
    bool mmol = false; // the meter showed mmol/L
    double value = 0;  // as shown
    double mgdl = 0;   // exact when shown in mg/dL, value * 18 rounded when in mmol/L
    // mgdl is exact: the line was in mg/dL, or (from the history) a download
    // in mg/dL showed this reading; an mmol/L value alone stands for a range
    bool mgdlKnown = false;
    // insulin and bolus units, carbohydrate grams
    bool hasAmount = false;
    double amount = 0;
    std::string line; // the stored line it was read from, as verified
    int times = 1;    // how many readings of it the history (or the files) hold
    // the clock offset of the download that brought it: the PC's wall time
    // less the meter's, in whole minutes' seconds (see TrueOffset)
    bool hasOffset = false;
    int64_t offset = 0;
    // set aside in the history (reading/flag.h): FlagNone, or why, with the
    // reason the user gave; only the history sets it
    int flag = -1;
    std::string flagReason;
};

// The record line (stored form) of a dump whose header gave date order
// `order` (OrderMDY or OrderDMY), read by the program's own parser into r
// (serial and profile left as they are). false, with why, for a line that
// does not parse or whose date or time is not one of the calendar; the
// checksum is the caller's to check.
bool ReadingFromLine(const std::string& line, int order, Reading* r, std::string* why);

// The mmol/L a meter shows for a mg/dL value: value / 18 to one decimal,
// rounded half up, as tenths (60 -> 33, 59 -> 33).
int MmolTenths(double mgdl);

// A clock offset as a reading's time takes it: whole minutes, and none when
// within a minute of zero (the clock read's own latency).
int64_t TrueOffset(int64_t clockOffset);

// The reading's time: the meter's time plus its offset, unless meterTime
// (or no offset is known).
WallTime ReadingTime(const Reading& r, bool meterTime);
