// The lows of the period, every one listed, and the patterns of lows and
// highs in its last 14 days, stated as what was seen.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "report/report.h"

struct RepLow {
    size_t rec = 0;       // index in ReportData::recs
    bool veryLow = false; // below 54 mg/dL (3.0 mmol/L)
    bool night = false;   // 00:00 to 05:59
};

// Every glucose reading below 70 mg/dL (3.9 mmol/L), oldest first.
std::vector<RepLow> LowList(const ReportData& data);

struct RepPattern {
    bool high = false;           // readings above the target, else below it
    int hour = 0;                // the window: hour to hour + 3
    int days = 0;                // days of the span with such a reading in the window
    int64_t first = 0, last = 0; // the span, day numbers (five days, or the period's fewer)
};

// The patterns of the last 14 days of the period: in one window of three
// hours (starting on any whole hour, 00-03 to 21-24) at least three days
// of five in a row each with a reading below the target (or above it).
// The span with the most such days is taken first (a tie: the latest
// window, then the latest span, so each begins at its first such reading),
// its readings in the window set aside, and the search goes on; lows
// before highs, each by its span's first day.
std::vector<RepPattern> FindPatterns(const ReportData& data);

// "Lows between 10:00 and 13:00 on 3 of 5 days, 12-16 March".
std::string PatternText(const RepPattern& p);
