// The report for the doctor: the readings of one period, the figures of its
// summary page and the rows of its logbook, as the drawing takes them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "reading/reading.h"

// The slots of the day the logbook and the coverage use: night 0-6,
// breakfast 6-10, lunch 10-14, afternoon 14-18, dinner 18-22, bedtime 22-24.
enum { RepSlots = 6 };
extern const int RepSlotStart[RepSlots + 1]; // hours: 0, 6, 10, 14, 18, 22, 24
extern const char* const RepSlotName[RepSlots];

// The five ranges, lowest first: very low, low, in range, high, very high;
// their edges are the chosen target's (RepTarget). HIGH falls in the top
// one there is.
enum { RepRanges = 5 };

// The target: the presets of the international consensus on time in range
// (Battelino et al., Diabetes Care 2019), or a range given. The edges in
// mg/dL and in tenths of a mmol/L, each the unit's own (tested on the
// stored value): below veryLow, below low, up to high (included), up to
// veryHigh (included), above. veryLow 0: no very-low range; veryHigh
// RepNoEdge: no very-high range.
enum { RepStandard, RepOlder, RepPregnancy, RepCustom };
enum { RepNoEdge = 1 << 30 };
struct RepEdges {
    int veryLow, low, high, veryHigh;
};
struct RepTarget {
    int preset = RepStandard;
    RepEdges mg = {54, 70, 180, 250};
    RepEdges tenths = {30, 39, 100, 139};
};

struct RepMeter {
    std::string serial;
    bool profile = false;
};

// One record of the period.
struct RepRec {
    Reading rec;
    WallTime at;           // its time in the report: the true time, or the meter's own
    int meter = 0;         // index in ReportData::meters
    std::string eventName; // the Profile's event name, "" when none
};

struct RepStats {
    int readings = 0;                               // glucose readings, HIGH included
    int high = 0;                                   // HIGH readings: counted, not in mean and SD
    int checkSol = 0, checkStrip = 0, meterErr = 0; // left out, counted apart
    // of the readings with a value, in the report's units
    double mean = 0, sd = 0, median = 0, min = 0, max = 0;
    int cv = 0;                // whole percent
    double a1c = 0;            // estimated from the mean (ADAG), percent
    int share[RepRanges] = {}; // whole percents, lowest range first
    int low1 = 0, low2 = 0;    // readings in the low and very-low ranges
    bool any = false;          // at least one reading with a value
    // the estimate only from enough readings: 14 days with readings and 2 a
    // day on average over the period's days (see FillReportStats)
    bool a1cEnough = false;
    // the risk indices of Kovatchev et al. 1998, HIGH as 600 mg/dL
    double lbgi = 0, hbgi = 0;
};

// The median and the 25-75 % band of a two-hour slot of the modal day
// (n >= RepBandMin readings; else n only), and its 10-90 % band (n >=
// RepWideBandMin; else 0).
enum { RepBandMin = 5, RepWideBandMin = 10 };
struct RepBand {
    int n = 0;
    double p25 = 0, median = 0, p75 = 0;
    double p10 = 0, p90 = 0;
};

// Where the readings came from: each download or dump file, as the
// provenance section lists it.
struct RepOrigin {
    std::string when;   // the PC's time of a download ("" for a dump file)
    std::string serial; // the meter's serial number
    bool profile = false;
    bool fromFile = false;   // an imported file (or a --from file), not a download
    std::string file;        // its name, "" when none
    std::string sha256;      // of its bytes, "" when not known
    int64_t records = 0;     // the record lines it held
    int64_t meterCount = -1; // the count its header gave, -1 when unreadable
    int64_t verified = 0;    // of records, lines whose checksum is right
    bool headerOk = false;   // the header's checksum is right
    bool hasClock = false;
    int64_t offset = 0; // the PC's time less the meter's, seconds
};

struct RepProvenance {
    bool known = false;     // the sources were read (else the section says so)
    bool fromFiles = false; // --from files, not the history
    std::vector<RepOrigin> origins;
    int64_t typedIn = 0; // readings of the period that came from no download
};

// A lab's A1C result as the history keeps it.
struct RepLabA1c {
    int64_t day = 0;      // days since 1970-01-01
    double value = 0;     // as the lab gave it
    bool mmolMol = false; // mmol/mol (IFCC), else percent
};

// The same figures for the days of the same length just before the
// period, worked out by the same rules from its readings.
struct RepPrevious {
    bool known = false;       // worked out (else the report has no such section)
    int64_t from = 0, to = 0; // days since 1970-01-01, both included
    RepStats stats;
    int daysInPeriod = 0, daysWithReadings = 0;
    double perDay = 0;
};

struct ReportData {
    std::string title;
    int fromY = 0, fromMo = 0, fromD = 0; // the period, both days included
    int toY = 0, toMo = 0, toD = 0;
    bool mmol = false;   // the report's units
    bool letter = false; // US letter paper, else A4
    std::vector<RepMeter> meters;
    std::vector<RepRec> recs; // the period's records, oldest first
    // the period's records the history set aside (Reading::flag), oldest
    // first: in the logbook only, never in a figure
    std::vector<RepRec> setAside;
    // the logbook's days (day numbers, both included); none (bookTo <
    // bookFrom): the period's
    int64_t bookFrom = 0, bookTo = -1;
    RepStats stats;
    int daysInPeriod = 0, daysWithReadings = 0;
    double perDay = 0;          // readings per day of the period
    int perSlot[RepSlots] = {}; // readings in each slot of the day
    RepBand bands[12];          // 0-2 h, 2-4 h, ... 22-24 h
    // the patient, on every page's head ("" when not given), and the
    // target chosen
    std::string patient, born, patientId;
    RepTarget target;
    // the clinic's sections: meal context, lows and patterns, day by day,
    // where the readings came from
    int testsPerDay = 4; // the testing goal the weeks are held against
    RepProvenance provenance;
    std::vector<RepLabA1c> labA1c; // the history's, oldest first
    RepPrevious previous;
};
