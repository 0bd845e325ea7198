// The summary's figures worked out by hand for small sets of readings.
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "report/stats.h"

namespace {

// A reading as the converter makes it: the value as shown, its mg/dL
// exact when shown in mg/dL.
Reading Rec(int kind, double value, bool mmol, int d = 1, int h = 8)
{
    Reading r{};
    r.kind = kind;
    r.meter = {2026, 3, d, h, 0, 0};
    r.insulinType = -1;
    // A glucose reading carries its value whatever it is and HIGH never does. Any other kind
    // carries one only above zero, so Rec(RdMeterErr, 143, false) has a value and Rec(RdMeterErr,
    // 0, false) has none.
    if (kind == RdGlucose || (kind != RdHigh && value > 0)) {
        r.hasValue = true;
        r.mmol = mmol;
        r.value = value;
        // A mmol/L value gets a whole mg/dL number, marked as not known exactly: 5.5 gives 99, and
        // 10.1 gives 181.8, rounded to 182.
        r.mgdl = mmol ? std::round(value * 18) : value;
        r.mgdlKnown = !mmol;
    }
    return r;
}
Reading Mg(double v, int d = 1, int h = 8) { return Rec(RdGlucose, v, false, d, h); }
Reading Mm(double v, int d = 1, int h = 8) { return Rec(RdGlucose, v, true, d, h); }
Reading High(int d = 1, int h = 8) { return Rec(RdHigh, 0, false, d, h); }

// The unit given here is the report's and need not match the readings' own: mg/dL readings of 140,
// 154 and 168 in a mmol/L report have a mean of 154 / 18 = 8.56, printed as 8.6. The period runs
// from 1 March to the given day, both included.
ReportData Data(const std::vector<Reading>& recs, bool mmol, int days = 1)
{
    ReportData data;
    data.fromY = data.toY = 2026;
    data.fromMo = data.toMo = 3;
    data.fromD = 1;
    data.toD = days;
    data.mmol = mmol;
    for (const Reading& r : recs)
        data.recs.push_back({r, r.meter, 0, ""});
    // The figures come from the records, so this has to follow the loop that adds them.
    FillReportStats(&data);
    return data;
}

struct StatsCase {
    const char* name;
    std::vector<Reading> recs;
    bool mmol;
    // HIGH readings are part of the first count as well as being the second: 100, 200 and HIGH
    // make 3 and 1.
    int readings, high;
    const char *mean, *sd, *median, *min, *max; // as printed
    int cv;
    const char* a1c;
    // Whole percentages from the lowest range to the highest. They add up to 100 unless there are
    // no readings, when all are 0.
    std::vector<int> share;
    // The lows are split, not nested: of 53, 54 and 69 the first figure counts 54 and 69, the
    // second only 53.
    int low1, low2;
    // True once a reading has a value to average, so two HIGH readings alone leave it false
    // although they count as readings.
    bool any;
};

TEST(ReportStats, HandWorkedFigures)
{
    const StatsCase cases[] = {
        // mean 154: A1C (154 + 46.7) / 28.7 = 6.99; SD sqrt((14^2 + 0 + 14^2) / 2)
        {"mean 154",
         {Mg(140), Mg(154), Mg(168)},
         false,
         3,
         0,
         "154",
         "14",
         "154",
         "140",
         "168",
         9,
         "7.0",
         {0, 0, 100, 0, 0},
         0,
         0,
         true},
        {"mean 154 in mmol/L",
         {Mg(140), Mg(154), Mg(168)},
         true,
         3,
         0,
         "8.6",
         "0.8",
         "8.6",
         "7.8",
         "9.3",
         9,
         "7.0",
         {0, 0, 100, 0, 0},
         0,
         0,
         true},
        // one in each edge pair: counts 1, 2, 2, 2, 1 of 8 are 12.5, 25, 25,
        // 25, 12.5 %: the spare point goes to the lower of the two halves
        {"mg/dL edges",
         {Mg(53), Mg(54), Mg(69), Mg(70), Mg(180), Mg(181), Mg(250), Mg(251)},
         false,
         8,
         0,
         "139",
         "87",
         "125",
         "53",
         "251",
         63,
         "6.5",
         {13, 25, 25, 25, 12},
         2,
         1,
         true},
        {"mmol/L edges",
         {Mm(2.9), Mm(3.0), Mm(3.8), Mm(3.9), Mm(10.0), Mm(10.1), Mm(13.9), Mm(14.0)},
         true,
         8,
         0,
         "7.7",
         "4.8",
         "7.0",
         "2.9",
         "14.0",
         63,
         "6.5",
         {13, 25, 25, 25, 12},
         2,
         1,
         true},
        // HIGH in the top range, not in the mean: 33.3 % each, the spare
        // point to the lowest of the three
        {"HIGH counted apart",
         {Mg(100), Mg(200), High()},
         false,
         3,
         1,
         "150",
         "71",
         "150",
         "100",
         "200",
         47,
         "6.9",
         {0, 0, 34, 33, 33},
         0,
         0,
         true},
        {"HIGH only",
         {High(), High()},
         false,
         2,
         2,
         "0",
         "0",
         "0",
         "0",
         "0",
         0,
         "0.0",
         {0, 0, 0, 0, 100},
         0,
         0,
         false},
        // one reading: no spread
        {"single reading",
         {Mm(5.5)},
         true,
         1,
         0,
         "5.5",
         "0.0",
         "5.5",
         "5.5",
         "5.5",
         0,
         "5.1",
         {0, 0, 100, 0, 0},
         0,
         0,
         true},
        {"empty period",
         {},
         false,
         0,
         0,
         "0",
         "0",
         "0",
         "0",
         "0",
         0,
         "0.0",
         {0, 0, 0, 0, 0},
         0,
         0,
         false},
        // check solution, check strip (HIGH too) and meter errors are no
        // readings, with a value or without
        {"checks and errors left out",
         {Mg(120), Rec(RdCheckSol, 108, false), Rec(RdCheckStrip, 90, false),
          Rec(RdStripHigh, 0, false), Rec(RdMeterErr, 143, false), Rec(RdMeterErr, 0, false)},
         false,
         1,
         0,
         "120",
         "0",
         "120",
         "120",
         "120",
         0,
         "5.8",
         {0, 0, 100, 0, 0},
         0,
         0,
         true},
    };
    for (const StatsCase& c : cases) {
        SCOPED_TRACE(c.name);
        ReportData d = Data(c.recs, c.mmol);
        const RepStats& s = d.stats;
        EXPECT_EQ(s.readings, c.readings);
        EXPECT_EQ(s.high, c.high);
        EXPECT_EQ(RepValueText(s.mean, c.mmol), c.mean);
        EXPECT_EQ(RepValueText(s.sd, c.mmol), c.sd);
        // The mmol/L edge row shows that the median is taken from the values as shown: 3.9 and
        // 10.0 give 6.95, printed as 7.0. Their rounded mg/dL, 70 and 180, would give 125 / 18 =
        // 6.94 and print 6.9.
        EXPECT_EQ(RepValueText(s.median, c.mmol), c.median);
        EXPECT_EQ(RepValueText(s.min, c.mmol), c.min);
        EXPECT_EQ(RepValueText(s.max, c.mmol), c.max);
        EXPECT_EQ(s.cv, c.cv);
        // With no value there is no mean to estimate from, so the text function is not called and
        // the literal matches the table's 0.0.
        EXPECT_EQ(s.any ? RepA1cText(s.a1c) : "0.0", c.a1c);
        // Comparing vectors also compares their lengths, so each row must list exactly RepRanges
        // percentages.
        EXPECT_EQ(std::vector<int>(s.share, s.share + RepRanges), c.share);
        EXPECT_EQ(s.low1, c.low1);
        EXPECT_EQ(s.low2, c.low2);
        EXPECT_EQ(s.any, c.any);
    }
}

TEST(ReportStats, ChecksAndErrorsCountedApart)
{
    ReportData d =
        Data({Mg(120), Rec(RdCheckSol, 108, false), Rec(RdCheckStrip, 90, false),
              Rec(RdStripHigh, 0, false), Rec(RdMeterErr, 143, false), Rec(RdMeterErr, 0, false)},
             false);
    EXPECT_EQ(d.stats.checkSol, 1);
    // The ordinary check strip and the HIGH one share this count.
    EXPECT_EQ(d.stats.checkStrip, 2);
    // An error counts whether or not it came with a value: here one has 143 and one has none.
    EXPECT_EQ(d.stats.meterErr, 2);
}

// Each edge reading's range, tested on the stored unit.
TEST(ReportStats, RangeEdges)
{
    const struct {
        Reading r;
        int range;
    } cases[] = {
        {Mg(53), 0},   {Mg(54), 1},   {Mg(69), 1},   {Mg(70), 2},   {Mg(180), 2}, {Mg(181), 3},
        {Mg(250), 3},  {Mg(251), 4},  {Mm(2.9), 0},  {Mm(3.0), 1},  {Mm(3.8), 1}, {Mm(3.9), 2},
        {Mm(10.0), 2}, {Mm(10.1), 3}, {Mm(13.9), 3}, {Mm(14.0), 4}, {High(), 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.r.mgdl);
        // The default target puts 70 to 180 mg/dL, or 3.9 to 10.0 mmol/L, in range 2, both ends
        // included. HIGH has no value and goes to the top range by its kind.
        EXPECT_EQ(RepRange(c.r, RepTarget{}), c.range);
    }
}

TEST(ReportStats, CoverageAndSlots)
{
    // three days, readings on two; hours at the slots' edges
    ReportData d =
        Data({Mg(100, 1, 5), Mg(100, 1, 6), Mg(100, 1, 9), Mg(100, 3, 10), Mg(100, 3, 17),
              Mg(100, 3, 18), High(3, 22), Mg(100, 3, 23), Rec(RdCheckSol, 108, false, 2, 12)},
             false, 3);
    EXPECT_EQ(d.daysInPeriod, 3);
    // Day 2 holds only a check solution, which does not make it a day with readings.
    EXPECT_EQ(d.daysWithReadings, 2);
    // The average is over the whole period: 8 readings, HIGH included, over 3 days are 2.67. Over
    // the 2 days with readings it would be 4.0.
    EXPECT_EQ(RepPerDayText(d.perDay), "2.7");
    // Hour 5 is alone in the first slot, 6 and 9 share the second, and 10, 17 and 18 each start or
    // end a different one. HIGH at 22 counts in the last slot with 23.
    EXPECT_EQ(std::vector<int>(d.perSlot, d.perSlot + RepSlots),
              (std::vector<int>{1, 2, 1, 1, 1, 2}));
}

TEST(ReportStats, ModalDayBands)
{
    // 0-2 h: six readings, quartiles by linear interpolation between ranks
    // (positions 1.25, 2.5, 3.75); 2-4 h: four readings, n only; HIGH has no
    // value to place
    std::vector<Reading> recs;
    // The values are out of order on purpose of the check: quartiles need them ranked as 60, 70,
    // 80, 90, 100, 110. Position 1.25 is then 70 + 0.25 * 10 = 72.5, and position 3.75 is 90 +
    // 0.75 * 10 = 97.5.
    for (int v : {110, 60, 90, 70, 100, 80})
        recs.push_back(Mg(v, 1, 1));
    for (int v : {100, 120, 140, 160})
        recs.push_back(Mg(v, 1, 3));
    recs.push_back(High(1, 3));
    ReportData d = Data(recs, false);
    EXPECT_EQ(d.bands[0].n, 6);
    EXPECT_DOUBLE_EQ(d.bands[0].p25, 72.5);
    EXPECT_DOUBLE_EQ(d.bands[0].median, 85);
    EXPECT_DOUBLE_EQ(d.bands[0].p75, 97.5);
    // Four, not five: the HIGH at hour 3 is left out of the band's count, though the report's own
    // reading count includes it.
    EXPECT_EQ(d.bands[1].n, 4);
    // Zero here means that no median was worked out, so n has to be looked at before the quartiles
    // are used.
    EXPECT_EQ(d.bands[1].median, 0);
    EXPECT_EQ(d.bands[2].n, 0);
}

TEST(ReportStats, ValueTexts)
{
    // Halves round up, also at 8.25, which a double holds exactly and which printf's usual
    // rounding to even would print as 8.2. A tiny negative value must lose its sign and not print
    // as -0.0.
    const struct {
        double v;
        bool mmol;
        const char* text;
    } cases[] = {
        {154.5, false, "155"}, {154.49, false, "154"}, {8.25, true, "8.3"},
        {8.24, true, "8.2"},   {-0.01, true, "0.0"},   {180, false, "180"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RepValueText(c.v, c.mmol), c.text) << c.v;
    EXPECT_EQ(RepA1cText((154 + 46.7) / 28.7), "7.0");
}

} // namespace
