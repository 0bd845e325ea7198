// The export's former record of a dump file, kept for glytab-report and
// glytab-meter until they read Reading (reading/reading.h) themselves:
// each record is a view of the Reading that export/dumpfile.h read, never
// parsed a second time.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "export/dumpfile.h"
#include "export/fields.h"
#include "reading/reading.h"

enum ExpKind {
    ExpGlucose = RdGlucose,
    ExpCheckSol = RdCheckSol,
    ExpCheckStrip = RdCheckStrip,
    ExpStripHigh = RdStripHigh,
    ExpMeterErr = RdMeterErr,
    ExpHigh = RdHigh,
    ExpInsulin = RdInsulin,
    ExpBolus = RdBolus,
    ExpCarb = RdCarb
};

inline const char* ExpKindName(int kind) { return ReadingKindName(kind); }

struct ExpRec {
    int line;               // line number in the file, from 1
    int kind;               // ExpKind
    int y, mo, d, h, mi, s; // the meter's time
    int64_t utc;            // seconds since 1970
    int offset;             // seconds east of UTC
    bool hasGlucose;        // mgdl and mmol hold the value
    double mgdl, mmol;      // the stored unit exact, the other converted (18 to 1)
    int insulinType;        // insulin records, else -1
    bool hasUnits;          // insulin and bolus units
    double units;
    bool hasGrams; // carbohydrate
    double grams;
    int event; // 0-15, -1 for insulin records (their field is the type)
};

typedef DumpErr ExpErr;

struct ExpDump {
    bool profile = false;
    std::string serial;
    std::vector<ExpRec> recs;
    std::vector<Reading> readings; // recs[i] is readings[i]
    std::vector<ExpErr> errors;
};

// The record of r at the meter's time in the zone in use.
ExpRec ExpRecOf(const Reading& r, int line);

// export/dumpfile.h's ReadDumpFile and ReadDumpLines into a dump.
int LoadDump(FILE* in, int order, ExpDump* dump, std::string* why);
int LoadDumpLines(const std::vector<std::string>& lines, int order, bool count, ExpDump* dump,
                  std::string* why);

inline const char* EventText(const ExpDump& dump, int event)
{
    return EventText(dump.profile, event);
}
