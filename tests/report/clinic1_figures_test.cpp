// The figures a clinic acts on, worked by hand: the risk indices, when the
// A1C is estimated, the targets' ranges and shares in both units, and the
// modal day's 10-90 % band.
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "report/stats.h"

namespace {

Reading Rec(int kind, double value, bool mmol, int d, int h)
{
    Reading r{};
    r.kind = kind;
    r.meter = {2026, 3, d, h, 0, 0};
    r.insulinType = -1;
    if (kind == RdGlucose) {
        r.hasValue = true;
        r.mmol = mmol;
        r.value = value;
        r.mgdl = mmol ? std::round(value * 18) : value;
        r.mgdlKnown = !mmol;
    }
    return r;
}
Reading Mg(double v, int d = 1, int h = 8) { return Rec(RdGlucose, v, false, d, h); }
Reading Mm(double v, int d = 1, int h = 8) { return Rec(RdGlucose, v, true, d, h); }
Reading High(int d = 1, int h = 8) { return Rec(RdHigh, 0, false, d, h); }

ReportData Fill(const std::vector<Reading>& recs, bool mmol, int days, RepTarget t = {})
{
    ReportData data;
    data.fromY = data.toY = 2026;
    data.fromMo = data.toMo = 3;
    data.fromD = 1;
    data.toD = days;
    data.mmol = mmol;
    data.target = t;
    for (const Reading& r : recs)
        data.recs.push_back({r, r.meter, 0, ""});
    FillReportStats(&data);
    return data;
}

// f and r = 10 f^2 worked apart, in python:
//   f = lambda b: 1.509 * (math.log(b) ** 1.084 - 5.381)
TEST(ClinicRisk, TheSymmetrisedScale)
{
    const struct {
        double bg, f, r;
    } cases[] = {
        {40, -1.9083, 36.418}, {54, -1.3587, 18.461}, {70, -0.8806, 7.755},  {112.5, -0.0003, 0.0},
        {180, 0.8792, 7.729},  {250, 1.4979, 22.436}, {400, 2.3884, 57.046}, {600, 3.1615, 99.948},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bg);
        double f = RepRiskF(c.bg);
        EXPECT_NEAR(f, c.f, 5e-5);
        EXPECT_NEAR(10 * f * f, c.r, 5e-3);
    }
}

// The means of rl and rh over the readings, HIGH as 600 mg/dL; mmol/L
// readings at their value times 18:
//   [50, 100, 200, 600]: LBGI (r(50) + r(100)) / 4 = 5.746, HBGI 27.888
//   [2.8, 5.5, 11.1] mmol/L = [50.4, 99, 199.8]: LBGI 7.544, HBGI 3.855
TEST(ClinicRisk, IndicesAndBands)
{
    const struct {
        const char* name;
        std::vector<Reading> recs;
        bool mmol;
        double lbgi, hbgi;
        const char *lband, *hband;
    } cases[] = {
        {"mg/dL with HIGH",
         {Mg(50), Mg(100), Mg(200), High()},
         false,
         5.7456,
         27.8882,
         "high",
         "high"},
        {"mmol/L", {Mm(2.8), Mm(5.5), Mm(11.1)}, true, 7.5439, 3.8547, "high", "low"},
        {"mmol/L readings in a mg/dL report",
         {Mm(2.8), Mm(5.5), Mm(11.1)},
         false,
         7.5439,
         3.8547,
         "high",
         "low"},
        {"at the neutral point", {Mg(112.5)}, false, 0, 0, "low", "low"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReportData d = Fill(c.recs, c.mmol, 1);
        EXPECT_NEAR(d.stats.lbgi, c.lbgi, 5e-4);
        EXPECT_NEAR(d.stats.hbgi, c.hbgi, 5e-4);
        EXPECT_STREQ(RepLbgiBand(d.stats.lbgi), c.lband);
        EXPECT_STREQ(RepHbgiBand(d.stats.hbgi), c.hband);
    }
    // the bands' edges: LBGI 2.5 and 5, HBGI 4.5 and 9 are moderate
    EXPECT_STREQ(RepLbgiBand(2.49), "low");
    EXPECT_STREQ(RepLbgiBand(2.5), "moderate");
    EXPECT_STREQ(RepLbgiBand(5.0), "moderate");
    EXPECT_STREQ(RepLbgiBand(5.01), "high");
    EXPECT_STREQ(RepHbgiBand(4.49), "low");
    EXPECT_STREQ(RepHbgiBand(4.5), "moderate");
    EXPECT_STREQ(RepHbgiBand(9.0), "moderate");
    EXPECT_STREQ(RepHbgiBand(9.01), "high");
}

// The estimate needs 14 days with readings and, on average over the
// period's days, 2 readings with a value a day.
TEST(ClinicA1c, OnlyFromEnoughReadings)
{
    const struct {
        int periodDays, daysWith, values, highs;
        bool mmol, enough;
    } cases[] = {
        {14, 14, 28, 0, false, true},  {14, 14, 28, 0, true, true},
        {14, 14, 27, 0, false, false}, {14, 14, 27, 0, true, false},
        {30, 13, 60, 0, false, false}, // a day short
        {30, 14, 59, 0, false, false}, {30, 14, 60, 0, false, true},
        {14, 14, 26, 2, false, false}, // HIGH has no value to average
        {30, 2, 2, 0, false, false},   // two readings in a month
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.periodDays << " days, " << c.daysWith << " with "
                                        << c.values << " values, mmol " << c.mmol);
        std::vector<Reading> recs;
        for (int i = 0; i < c.values + c.highs; ++i) {
            int day = i % c.daysWith + 1, hour = 6 + i / c.daysWith;
            recs.push_back(i < c.values ? (c.mmol ? Mm(8.6, day, hour) : Mg(154, day, hour))
                                        : High(day, hour));
        }
        ReportData d = Fill(recs, c.mmol, c.periodDays);
        EXPECT_EQ(d.daysWithReadings, c.daysWith);
        EXPECT_EQ(d.stats.a1cEnough, c.enough);
    }
}

TEST(ClinicTargets, ReadFromTheCommandLine)
{
    const struct {
        const char* text;
        bool mmol, ok;
        int preset;
        RepEdges mg, tenths;
    } cases[] = {
        {"standard", false, true, RepStandard, {54, 70, 180, 250}, {30, 39, 100, 139}},
        {"OLDER", true, true, RepOlder, {54, 70, 180, 250}, {30, 39, 100, 139}},
        {"pregnancy", false, true, RepPregnancy, {54, 63, 140, RepNoEdge}, {30, 35, 78, RepNoEdge}},
        // 80 / 18 = 4.44, 160 / 18 = 8.89
        {"80-160", false, true, RepCustom, {54, 80, 160, 250}, {30, 44, 89, 139}},
        // 4.0 * 18 = 72, 9.0 * 18 = 162
        {"4.0-9.0", true, true, RepCustom, {54, 72, 162, 250}, {30, 40, 90, 139}},
        {"4-10", true, true, RepCustom, {54, 72, 180, 250}, {30, 40, 100, 139}},
        // below 54 and above 250: no very low and no very high range
        {"50-300", false, true, RepCustom, {0, 50, 300, RepNoEdge}, {0, 28, 167, RepNoEdge}},
        {"80.5-160", false, false, 0, {}, {}},
        {"4.05-9", true, false, 0, {}, {}},
        {"160-80", false, false, 0, {}, {}},
        {"10-700", false, false, 0, {}, {}},
        {"-5-100", false, false, 0, {}, {}},
        {"80-", false, false, 0, {}, {}},
        {"tight", false, false, 0, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        RepTarget t;
        ASSERT_EQ(RepTargetFor(c.text, c.mmol, &t), c.ok);
        if (!c.ok)
            continue;
        EXPECT_EQ(t.preset, c.preset);
        const int got[8] = {t.mg.veryLow,     t.mg.low,     t.mg.high,     t.mg.veryHigh,
                            t.tenths.veryLow, t.tenths.low, t.tenths.high, t.tenths.veryHigh};
        const int want[8] = {c.mg.veryLow,     c.mg.low,     c.mg.high,     c.mg.veryHigh,
                             c.tenths.veryLow, c.tenths.low, c.tenths.high, c.tenths.veryHigh};
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(got[k], want[k]) << k;
    }
}

// Eleven readings about the edges of every target, the same in mg/dL and
// in mmol/L; shares rounded down, the points left to the largest
// remainders (100 k mod 11), the lower range first on a tie.
TEST(ClinicTargets, SharesAndLabelsFollowTheTarget)
{
    const std::vector<Reading> mg = {Mg(53),  Mg(54),  Mg(62),  Mg(63),  Mg(140), Mg(141),
                                     Mg(180), Mg(181), Mg(250), Mg(251), High()};
    const std::vector<Reading> mm = {Mm(2.9),  Mm(3.0),  Mm(3.4),  Mm(3.5),  Mm(7.8), Mm(7.9),
                                     Mm(10.0), Mm(10.1), Mm(13.9), Mm(14.0), High()};
    const struct {
        const char* target;
        bool mmol;
        std::vector<int> share;
        std::vector<std::string> labels; // of the ranges the target has, lowest first
    } cases[] = {
        // counts 1 3 3 2 2: 9.1 27.3 27.3 18.2 18.2
        {"standard", false, {9, 28, 27, 18, 18}, {"< 54", "54-69", "70-180", "181-250", "> 250"}},
        {"standard",
         true,
         {9, 28, 27, 18, 18},
         {"< 3.0", "3.0-3.8", "3.9-10.0", "10.1-13.9", "> 13.9"}},
        {"older", false, {9, 28, 27, 18, 18}, {"< 54", "54-69", "70-180", "181-250", "> 250"}},
        // counts 1 2 2 6, no very high: 9.1 18.2 18.2 54.5
        {"pregnancy", false, {9, 18, 18, 55, 0}, {"< 54", "54-62", "63-140", "> 140"}},
        {"pregnancy", true, {9, 18, 18, 55, 0}, {"< 3.0", "3.0-3.4", "3.5-7.8", "> 7.8"}},
        // counts 1 3 4 1 2: 9.1 27.3 36.4 9.1 18.2
        {"100-200", false, {9, 27, 37, 9, 18}, {"< 54", "54-99", "100-200", "201-250", "> 250"}},
        {"5.6-11.1",
         true,
         {9, 27, 37, 9, 18},
         {"< 3.0", "3.0-5.5", "5.6-11.1", "11.2-13.9", "> 13.9"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.target) + (c.mmol ? " mmol/L" : " mg/dL"));
        RepTarget t;
        ASSERT_TRUE(RepTargetFor(c.target, c.mmol, &t));
        ReportData d = Fill(c.mmol ? mm : mg, c.mmol, 1, t);
        for (int k = 0; k < RepRanges; ++k)
            EXPECT_EQ(d.stats.share[k], c.share[k]) << "range " << k;
        std::vector<std::string> labels;
        for (int k = 0; k < RepRanges; ++k)
            if (RepHasRange(t, k))
                labels.push_back(RepRangeLabel(t, k, c.mmol));
        EXPECT_EQ(labels, c.labels);
    }
}

// 10 readings 10..100 in a slot: 10 % at rank 0.9 (19), 90 % at 8.1 (91);
// 9 readings have the 25-75 % band only.
TEST(ClinicModalDay, TheWideBandFromTenReadings)
{
    std::vector<Reading> recs;
    for (int i = 1; i <= 10; ++i)
        recs.push_back(Mg(i * 10, 1, 8));
    for (int i = 1; i <= 9; ++i)
        recs.push_back(Mg(i * 10, 1, 12));
    ReportData d = Fill(recs, false, 1);
    const RepBand& ten = d.bands[4];
    EXPECT_EQ(ten.n, 10);
    EXPECT_DOUBLE_EQ(ten.p10, 19);
    EXPECT_DOUBLE_EQ(ten.p25, 32.5);
    EXPECT_DOUBLE_EQ(ten.p75, 77.5);
    EXPECT_DOUBLE_EQ(ten.p90, 91);
    const RepBand& nine = d.bands[6];
    EXPECT_EQ(nine.n, 9);
    EXPECT_DOUBLE_EQ(nine.p25, 30);
    EXPECT_EQ(nine.p10, 0);
    EXPECT_EQ(nine.p90, 0);
}

} // namespace
