// A raw dump file read with the program's own dump parser into the records
// the export writes, with the lines it had to leave out.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

enum ExpKind {
    ExpGlucose,
    ExpCheckSol,
    ExpCheckStrip,
    ExpStripHigh,
    ExpMeterErr,
    ExpHigh,
    ExpInsulin,
    ExpBolus,
    ExpCarb
};

// The kind's name in the CSV ("check-solution").
const char* ExpKindName(int kind);

struct ExpRec {
    int line; // line number in the file, from 1
    int kind; // ExpKind
    int y, mo, d, h, mi, s;
    int64_t utc;       // seconds since 1970
    int offset;        // seconds east of UTC
    bool hasGlucose;   // mgdl and mmol hold the value
    double mgdl, mmol; // the stored unit exact, the other converted (18 to 1)
    int insulinType;   // insulin records, else -1
    bool hasUnits;     // insulin and bolus units
    double units;
    bool hasGrams; // carbohydrate
    double grams;
    int event; // 0-15, -1 for insulin records (their field is the type)
};

struct ExpErr {
    int line; // 0: the file as a whole
    std::string what;
};

struct ExpDump {
    bool profile;       // "PROFILE:" line: a Profile's dump
    std::string serial; // header field 1, blanks trimmed
    std::vector<ExpRec> recs;
    std::vector<ExpErr> errors; // each line left out, and a wrong count
};

enum { LoadOk = 0, LoadPartial = 1, LoadFailed = 2 };

// Reads the file into dump. order: OrderMDY or OrderDMY to override the
// header, else OrderNone. LoadFailed, with why, when the file cannot be
// read, is no dump file ("not a dump file"), has no usable header or gives
// no date order; LoadPartial when a line was left out or the record count
// differs from the header's.
int LoadDump(FILE* in, int order, ExpDump* dump, std::string* why);

// LoadDump over lines already read (each without its line end): the title
// and meter lines, the header, the records. A record's line is its index
// in lines plus 1. count: whether a record count other than the header's
// is an error (not for readings gathered from several downloads).
int LoadDumpLines(const std::vector<std::string>& lines, int order, bool count, ExpDump* dump,
                  std::string* why);

// The insulin type's name ("Reg.", ..., "60/40"; "type 12" for 12-15).
std::string InsulinText(int type);
// The Profile's name of an event 1-15, "" for 0 and on a One Touch II.
const char* EventText(const ExpDump& dump, int event);

// One line of a text file without its LF or CR LF; false at the end of the
// file.
bool ReadTextLine(FILE* in, std::string* line);
