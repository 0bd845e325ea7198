// The clinic pages' figures against cases worked by hand: the meal groups
// and their pairs, the target's sides, the lows, the patterns, the weeks'
// testing and the treatments, in mg/dL and in mmol/L.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dump/fields.h"
#include "report/daybyday.h"
#include "report/lows.h"
#include "report/meals.h"

namespace {

// Builds small sets of March 2026 records and compares the figures made from them with numbers
// worked out beforehand. G makes a glucose record, Kind turns one into another kind of record,
// Dose adds an amount to that, and Data wraps the list with a meter, a unit and a period; each
// test hands the result to the function it checks. Nothing is filled in between, so a figure comes
// from those fields alone. Most tables are written in mg/dL and run a second time for a mmol/L
// report. The constants here are the event codes the records carry.
enum { PB = 2, AB = 3, PN = 4, AN = 5, PD = 6, AD = 7, BT = 9, DN = 10, PE = 11, FA = 1 };

// A glucose reading of March 2026: mg/dL unless mmol.
RepRec G(int d, int h, int mi, double v, int event = 0, bool mmol = false, int mo = 3)
{
    // Value-initialised, so fields not set below, the meter index among them, keep their defaults
    // and the record belongs to the first meter of Data.
    RepRec rr{};
    Reading& r = rr.rec;
    r.kind = RdGlucose;
    r.profile = true;
    r.meter = {2026, mo, d, h, mi, 0};
    r.event = event;
    r.insulinType = -1;
    r.hasValue = true;
    r.mmol = mmol;
    r.value = v;
    // An mmol/L value becomes whole mg/dL, as 3.8 * 18 = 68.4 gives 68; mgdlKnown is then false,
    // which marks the figure as converted and not as the meter's own.
    r.mgdl = mmol ? std::round(v * 18) : v;
    r.mgdlKnown = !mmol;
    rr.at = r.meter;
    return rr;
}

// Starts from a glucose record of value 0 and overrides what differs, so the times and the insulin
// type of -1 are set in one place, in G.
RepRec Kind(int kind, int d, int h, int mi, int event = 0)
{
    RepRec rr = G(d, h, mi, 0, event);
    rr.rec.kind = kind;
    rr.rec.hasValue = kind == RdCheckSol;
    // The check solution's 40 lies under the low limit of 70 on purpose: a function that took it
    // for a glucose reading would count a low too many. Other kinds get 0 and hasValue false.
    rr.rec.value = rr.rec.mgdl = kind == RdCheckSol ? 40 : 0;
    return rr;
}

// Only an insulin record keeps the type passed in, and its event is -1; for a bolus or
// carbohydrates the type is forced to -1 whatever the caller gives. Doses fall on the full hour.
RepRec Dose(int kind, int d, int h, int type, double amount)
{
    RepRec rr = Kind(kind, d, h, 0, kind == RdInsulin ? -1 : 0);
    rr.rec.insulinType = kind == RdInsulin ? type : -1;
    rr.rec.hasAmount = true;
    rr.rec.amount = amount;
    return rr;
}

// The defaults cover the whole of March with one Profile meter. The days come before the months in
// the parameter list, and both ends lie in 2026. The target is left at its default, which the
// target test shows to be 70 to 180 mg/dL.
ReportData Data(std::vector<RepRec> recs, bool profile = true, bool mmol = false, int fromD = 1,
                int toD = 31, int fromMo = 3, int toMo = 3)
{
    ReportData d;
    d.meters.push_back({profile ? "PR0012345" : "OT55501234", profile});
    d.mmol = mmol;
    d.fromY = d.toY = 2026;
    d.fromMo = fromMo;
    d.toMo = toMo;
    d.fromD = fromD;
    d.toD = toD;
    d.recs = std::move(recs);
    return d;
}

// A Profile's day and a half, worked by hand: the groups' counts, means,
// SDs and sides; two breakfast pairs (rise 90 and 85), a lunch one too
// soon, a dinner one with HIGH (no value).
std::vector<RepRec> MealDays()
{
    return {G(10, 3, 0, 54, DN),    G(10, 7, 0, 100, PB),   G(10, 8, 30, 190, AB),
            G(10, 12, 0, 120, PN),  G(10, 12, 30, 200, AN), G(10, 15, 0, 180),
            G(10, 16, 0, 70, PE),   G(10, 18, 0, 140, PD),  Kind(RdHigh, 10, 21, 30, AD),
            G(10, 22, 30, 181, BT), G(11, 6, 30, 65, FA),   G(11, 9, 0, 150, AB)};
}

// What one group should come to. HIGH counts in readings and above but not in mean or sd, so
// below, in and above add up to readings even where the mean rests on fewer values.
struct GroupWant {
    int readings;
    double mean, sd; // mg/dL
    int below, in, above;
};

TEST(ClinicMeals, TheGroupsOfAProfileWorkedByHand)
{
    // The SD divides by n - 1: after meals the values 190, 200 and 150 lie 10, 20 and -30 from
    // 180, and 1400 / 2 = 700 under the root. A group with a single value has an SD of 0.
    const GroupWant want[MealGroups] = {
        {2, 82.5, std::sqrt(2 * 17.5 * 17.5), 1, 1, 0}, // fasting: 100, 65
        {2, 130, std::sqrt(200.0), 0, 2, 0},            // before: 120, 140
        {4, 180, std::sqrt(700.0), 0, 1, 3},            // after: 190, 200, 150, HIGH
        {1, 181, 0, 0, 0, 1},                           // bedtime
        {1, 54, 0, 1, 0, 0},                            // night
        {2, 125, std::sqrt(2 * 55.0 * 55.0), 0, 2, 0},  // other: 180, 70 (None, Pre Exercise)
    };
    for (bool mmol : {false, true}) {
        SCOPED_TRACE(mmol ? "mmol/L" : "mg/dL");
        // Plain division by 18, with no rounding to one decimal. At a tolerance of 1e-9 the means
        // must be taken over unrounded values: 100 mg/dL counts as 5.5556, not as the 5.6 shown.
        double k = mmol ? 1 / 18.0 : 1;
        RepMeals m = MealFigures(Data(MealDays(), true, mmol));
        ASSERT_TRUE(m.byEvent);
        // Stops the test here on a wrong size, since the loop below indexes groups without a
        // check.
        ASSERT_EQ(m.groups.size(), size_t(MealGroups));
        for (int g = 0; g < MealGroups; ++g) {
            SCOPED_TRACE(MealGroupName[g]);
            const RepGroupFig& f = m.groups[size_t(g)];
            EXPECT_EQ(f.name, MealGroupName[g]);
            EXPECT_EQ(f.readings, want[g].readings);
            EXPECT_NEAR(f.mean, want[g].mean * k, 1e-9);
            EXPECT_NEAR(f.sd, want[g].sd * k, 1e-9);
            EXPECT_EQ(f.below, want[g].below);
            EXPECT_EQ(f.in, want[g].in);
            EXPECT_EQ(f.above, want[g].above);
        }
        EXPECT_EQ(m.meal[0].pairs, 2);
        // The mean of 190 - 100 = 90 and 150 - 65 = 85. The second pair starts from a fasting
        // reading.
        EXPECT_NEAR(m.meal[0].meanRise, 87.5 * k, 1e-9);
        EXPECT_EQ(m.meal[1].pairs, 0); // 30 minutes: too soon
        EXPECT_EQ(m.meal[2].pairs, 0); // HIGH has no value
        EXPECT_EQ(m.all.pairs, 2);
        EXPECT_NEAR(m.all.meanRise, 87.5 * k, 1e-9);
    }
}

// Which readings make a pair: 60 to 180 minutes, the same day, the same
// meal, the latest before-meal reading, each once.
TEST(ClinicMeals, BeforeAndAfterPairs)
{
    // meal indexes RepMeals::meal, with 0 breakfast, 1 lunch and 2 dinner, and rise is in mg/dL.
    // Where no pair is expected the mean rise must be 0. In the case of the latest reading before,
    // both 07:00 and 07:30 lie 60 to 180 minutes ahead of 08:45, so the choice shows in the
    // result: 200 - 110 = 90, where the earlier one would give 100.
    struct Case {
        const char* what;
        std::vector<RepRec> recs;
        int meal, pairs;
        double rise;
    } cases[] = {
        {"60 minutes", {G(10, 7, 0, 100, PB), G(10, 8, 0, 160, AB)}, 0, 1, 60},
        {"59 minutes", {G(10, 7, 0, 100, PB), G(10, 7, 59, 160, AB)}, 0, 0, 0},
        {"180 minutes", {G(10, 12, 0, 100, PN), G(10, 15, 0, 130, AN)}, 1, 1, 30},
        {"181 minutes", {G(10, 12, 0, 100, PN), G(10, 15, 1, 130, AN)}, 1, 0, 0},
        {"over midnight", {G(10, 23, 30, 100, PD), G(11, 0, 45, 150, AD)}, 2, 0, 0},
        {"another meal", {G(10, 12, 0, 100, PB), G(10, 13, 30, 150, AN)}, 1, 0, 0},
        {"a fall", {G(10, 18, 0, 200, PD), G(10, 20, 0, 150, AD)}, 2, 1, -50},
        {"the latest before",
         {G(10, 7, 0, 100, PB), G(10, 7, 30, 110, PB), G(10, 8, 45, 200, AB)},
         0,
         1,
         90},
        {"each before once",
         {G(10, 7, 0, 100, PB), G(10, 8, 0, 150, AB), G(10, 9, 0, 170, AB)},
         0,
         1,
         50},
        {"fasting is before breakfast", {G(10, 6, 0, 90, FA), G(10, 8, 0, 171, AB)}, 0, 1, 81},
    };
    for (const Case& c : cases)
        for (bool mmol : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (mmol ? " mmol/L" : " mg/dL"));
            RepMeals m = MealFigures(Data(c.recs, true, mmol));
            EXPECT_EQ(m.meal[c.meal].pairs, c.pairs);
            // The same count over all meals shows that no pair turned up under a meal other than
            // the expected one.
            EXPECT_EQ(m.all.pairs, c.pairs);
            EXPECT_NEAR(m.meal[c.meal].meanRise, c.rise / (mmol ? 18 : 1), 1e-9);
        }
}

// A One Touch II records no events: its readings by the slot of the day,
// the slots' edges on the hour; no pairs.
TEST(ClinicMeals, AOneTouchIIBySlot)
{
    std::vector<RepRec> recs = {G(10, 5, 59, 60),  G(10, 6, 0, 100, PB), G(10, 13, 59, 200),
                                G(10, 14, 0, 150), G(10, 22, 0, 181),    G(10, 23, 59, 90)};
    // G marks each record as a Profile's, so the flag has to be cleared here. The 06:00 record
    // keeps its PB event, which must not matter when grouping by slot.
    for (RepRec& r : recs)
        r.rec.profile = false;
    RepMeals m = MealFigures(Data(recs, false));
    ASSERT_FALSE(m.byEvent);
    ASSERT_EQ(m.groups.size(), size_t(RepSlots));
    // 05:59 and 06:00 fall in different slots, as do 13:59 and 14:00, so a slot includes its first
    // minute and ends before the next one's. The slot before bedtime stays empty but is still
    // listed.
    const int n[RepSlots] = {1, 1, 1, 1, 0, 2};
    for (int k = 0; k < RepSlots; ++k)
        EXPECT_EQ(m.groups[size_t(k)].readings, n[k]) << k;
    EXPECT_EQ(m.groups[0].name, "Night 0-6 h");
    EXPECT_EQ(m.groups[5].name, "Bedtime 22-24 h");
    EXPECT_EQ(m.groups[0].below, 1);
    EXPECT_EQ(m.groups[5].above, 1);
    EXPECT_EQ(m.groups[5].in, 1);
    EXPECT_NEAR(m.groups[5].mean, 135.5, 1e-9);
    EXPECT_EQ(m.all.pairs, 0);

    // beside a Profile, a One Touch II's readings are "other", its events unknown
    ReportData d = Data(recs, true);
    d.meters.push_back({"OT55501234", false});
    // Record 1 is the only one with an event, and PB would put it in the fasting group if it were
    // believed. The other five have event 0 and belong to "other" anyway, so this record alone
    // tests the rule.
    d.recs[1].meter = 1;
    m = MealFigures(d);
    ASSERT_TRUE(m.byEvent);
    EXPECT_EQ(m.groups[MealFasting].readings, 0);
    EXPECT_EQ(m.groups[MealOther].readings, 6);
}

// The sides of the target on the value as shown: whole mg/dL, mmol/L to
// its one decimal; a value the meter gave in mmol/L taken as it gave it.
TEST(ClinicTarget, SidesInBothUnits)
{
    // A side is -1 below, 0 within and 1 above the target. 70 / 18 = 3.89 shows as 3.9 and is
    // within, while 181 / 18 = 10.06 shows as 10.1 and is above; comparing values rounded to the
    // unit keeps both reports in agreement.
    struct Case {
        double v;
        bool storedMmol;
        int mg, mm; // the side in a mg/dL report, in a mmol/L one
    } cases[] = {
        {69, false, -1, -1}, {70, false, 0, 0},  {180, false, 0, 0}, {181, false, 1, 1},
        {3.8, true, -1, -1}, {3.9, true, 0, 0},  {10.0, true, 0, 0}, {10.1, true, 1, 1},
        {53, false, -1, -1}, {400, false, 1, 1},
    };
    for (const Case& c : cases) {
        RepRec r = G(10, 8, 0, c.v, 0, c.storedMmol);
        EXPECT_EQ(TargetSide(r.rec, Data({}, true, false)), c.mg) << c.v;
        EXPECT_EQ(TargetSide(r.rec, Data({}, true, true)), c.mm) << c.v;
    }
    // HIGH carries 0 as its value, so its side must come from the kind; judged by the number it
    // would land below.
    EXPECT_EQ(TargetSide(Kind(RdHigh, 10, 8, 0).rec, Data({}, true, true)), 1);
    TargetBand t = TargetLimits(Data({}));
    EXPECT_EQ(t.low, 70);
    EXPECT_EQ(t.high, 180);
    TargetBand tm = TargetLimits(Data({}, true, true));
    EXPECT_DOUBLE_EQ(tm.low, 3.9);
    EXPECT_DOUBLE_EQ(tm.high, 10.0);
}

// Covers both edges of the night, with 05:59 and 00:00 inside and 06:00 outside, and both edges of
// very low: 53 mg/dL and 2.9 mmol/L are, 54 and 3.0 are not. The lists match in either report
// unit, since 53 / 18 shows as 2.9 and 54 / 18 as 3.0.
TEST(ClinicLows, EveryLowListedWithItsLevelAndWhetherAtNight)
{
    for (bool mmol : {false, true}) {
        SCOPED_TRACE(mmol ? "mmol/L" : "mg/dL");
        ReportData d =
            Data({G(10, 5, 59, 69), G(10, 6, 0, 53), G(10, 7, 0, 54), G(10, 8, 0, 70),
                  Kind(RdHigh, 10, 9, 0), Kind(RdCheckSol, 10, 10, 0), G(11, 0, 0, 3.8, 0, true),
                  G(11, 1, 0, 2.9, 0, true), G(11, 2, 0, 3.0, 0, true), G(11, 3, 0, 3.9, 0, true)},
                 true, mmol);
        std::vector<RepLow> lows = LowList(d);
        // rec is the position in the report's records, not in the list of lows. 3, 4, 5 and 9 are
        // missing because 70 and 3.9 are within the target, HIGH is not low, and the check
        // solution is no reading.
        struct Want {
            size_t rec;
            bool very, night;
        } want[] = {{0, false, true}, {1, true, false}, {2, false, false},
                    {6, false, true}, {7, true, true},  {8, false, true}};
        ASSERT_EQ(lows.size(), std::size(want));
        for (size_t k = 0; k < lows.size(); ++k) {
            EXPECT_EQ(lows[k].rec, want[k].rec) << k;
            EXPECT_EQ(lows[k].veryLow, want[k].very) << k;
            EXPECT_EQ(lows[k].night, want[k].night) << k;
        }
    }
}

// The period is given month first, then day, for each end. want holds the texts in the order they
// should come out, and an empty list means no pattern at all.
struct PatternCase {
    const char* what;
    std::vector<RepRec> recs;
    int fromMo, fromD, toMo, toD;
    std::vector<std::string> want;
};

TEST(ClinicPatterns, WorkedByHand)
{
    // A pattern takes three different days within five, in one three-hour window that leaves out
    // its end: 07:00, 08:30 and 10:00 do not fit 07:00-10:00. Days count, not readings, so four
    // lows on two days give nothing. With the period ending on the 20th the last 14 days start on
    // the 7th, and a low on the 6th drops out. Where several windows or runs of days hold the same
    // ones, the latest is named: lows on 10, 11 and 12 March give 10-14 March, and highs up to the
    // 20th give 16-20.
    const PatternCase cases[] = {
        {"four days of five, one window of the two that hold them all",
         {G(12, 10, 30, 60), G(13, 10, 30, 62), G(14, 10, 30, 65), G(16, 11, 15, 58),
          G(14, 17, 0, 120)},
         3,
         1,
         3,
         20,
         {"Lows between 10:00 and 13:00 on 4 of 5 days, 12-16 March"}},
        {"two days only",
         {G(12, 10, 30, 60), G(13, 10, 30, 62), G(13, 10, 40, 62), G(13, 11, 0, 50)},
         3,
         1,
         3,
         20,
         {}},
        {"a day before the last 14",
         {G(6, 3, 0, 60), G(7, 3, 0, 60), G(8, 3, 0, 60)},
         3,
         1,
         3,
         20,
         {}},
        {"three days six apart",
         {G(7, 3, 0, 60), G(9, 3, 0, 60), G(12, 3, 0, 60)},
         3,
         1,
         3,
         20,
         {}},
        {"out of one window",
         {G(10, 7, 0, 60), G(11, 8, 30, 60), G(12, 10, 0, 60)},
         3,
         1,
         3,
         20,
         {}},
        {"highs at the period's end",
         {G(18, 16, 0, 250), G(19, 16, 0, 190), Kind(RdHigh, 20, 16, 30), G(20, 8, 0, 180)},
         3,
         1,
         3,
         20,
         {"Highs between 16:00 and 19:00 on 3 of 5 days, 16-20 March"}},
        {"over a month's end",
         {G(27, 7, 0, 60, 0, false, 2), G(28, 7, 0, 60, 0, false, 2), G(1, 7, 0, 60)},
         2,
         20,
         3,
         5,
         {"Lows between 07:00 and 10:00 on 3 of 5 days, 27 February - 3 March"}},
        {"two windows of the same days, lows before highs",
         {G(10, 20, 0, 60), G(10, 2, 0, 61), G(11, 20, 0, 60), G(11, 2, 0, 61), G(12, 20, 0, 60),
          G(12, 2, 0, 61), G(10, 13, 0, 200), G(11, 13, 0, 200), G(12, 13, 0, 200)},
         3,
         1,
         3,
         20,
         {"Lows between 02:00 and 05:00 on 3 of 5 days, 10-14 March",
          "Lows between 20:00 and 23:00 on 3 of 5 days, 10-14 March",
          "Highs between 13:00 and 16:00 on 3 of 5 days, 10-14 March"}},
        {"a period of three days",
         {G(1, 8, 0, 60), G(2, 8, 0, 60), G(3, 8, 0, 60)},
         3,
         1,
         3,
         3,
         {"Lows between 08:00 and 11:00 on 3 of 3 days, 1-3 March"}},
        {"a low set aside is not counted again",
         {G(10, 8, 0, 60), G(11, 8, 0, 60), G(12, 8, 0, 60), G(13, 8, 0, 60), G(14, 8, 0, 60),
          G(15, 8, 0, 60), G(16, 8, 0, 60)},
         3,
         1,
         3,
         20,
         {"Lows between 08:00 and 11:00 on 5 of 5 days, 12-16 March"}},
    };
    for (const PatternCase& c : cases)
        for (bool mmol : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (mmol ? " mmol/L" : " mg/dL"));
            std::vector<RepRec> recs = c.recs;
            // 60 / 1.8 = 33.3 rounds to 33 and gives 3.3 mmol/L. HIGH has no value to convert and
            // stays as it is.
            if (mmol) // the same readings as an mmol/L meter showed them
                for (RepRec& r : recs)
                    if (r.rec.kind == RdGlucose)
                        r = G(r.at.d, r.at.h, r.at.mi, std::round(r.rec.mgdl / 1.8) / 10,
                              r.rec.event, true, r.at.mo);
            // Data takes both days before both months, unlike the order of PatternCase.
            ReportData d = Data(recs, true, mmol, c.fromD, c.toD, c.fromMo, c.toMo);
            std::vector<std::string> got;
            for (const RepPattern& p : FindPatterns(d))
                got.push_back(PatternText(p));
            EXPECT_EQ(got, c.want);
        }
}

TEST(ClinicDays, WeeksAgainstTheGoal)
{
    // Ten days make one full week and one of three days. The 1st has 4 readings and the 2nd has 3;
    // the 8th has 5 with its HIGH, and the 10th has 4, as the check solution and the carbohydrates
    // are not tests. That gives 7 and 9 readings.
    std::vector<RepRec> recs;
    for (int i = 0; i < 4; ++i)
        recs.push_back(G(1, 7 + i, 0, 100));
    for (int i = 0; i < 3; ++i)
        recs.push_back(G(2, 7 + i, 0, 100));
    for (int i = 0; i < 4; ++i)
        recs.push_back(G(8, 7 + i, 0, 100));
    recs.push_back(Kind(RdHigh, 8, 20, 0));
    for (int i = 0; i < 4; ++i)
        recs.push_back(G(10, 7 + i, 0, 100));
    recs.push_back(Kind(RdCheckSol, 10, 20, 0));
    recs.push_back(Dose(RdCarb, 10, 21, -1, 30));
    ReportData d = Data(recs, true, false, 1, 10);
    struct Case {
        // With a goal of 5 only the 8th reaches it, and only because HIGH counts as a test; with 4
        // the 1st, 8th and 10th do, and with 3 the 2nd as well.
        int goal;
        int atGoal[2];
    } cases[] = {{4, {1, 2}}, {3, {2, 2}}, {5, {0, 1}}};
    for (const Case& c : cases) {
        // The goal is the one thing changed between rounds, so the weeks' bounds and readings must
        // stay the same while daysAtGoal moves.
        d.testsPerDay = c.goal;
        std::vector<RepWeek> w = WeekFigures(d);
        ASSERT_EQ(w.size(), 2u);
        EXPECT_EQ(w[0].first, DaysFromCivil(2026, 3, 1));
        EXPECT_EQ(w[0].days, 7);
        EXPECT_EQ(w[0].readings, 7);
        EXPECT_EQ(w[1].first, DaysFromCivil(2026, 3, 8));
        EXPECT_EQ(w[1].days, 3);
        EXPECT_EQ(w[1].readings, 9);
        EXPECT_EQ(w[0].daysAtGoal, c.atGoal[0]) << c.goal;
        EXPECT_EQ(w[1].daysAtGoal, c.atGoal[1]) << c.goal;
    }
}

TEST(ClinicDays, TreatmentsAsDailyMeans)
{
    // Regular insulin adds up to 4 + 6 + 5 = 15 over two days, since two doses on the 1st count as
    // one day; likewise 45 + 30 = 75 g falls on a single day. The glucose reading must add no
    // entry.
    ReportData d = Data({Dose(RdInsulin, 1, 7, 0, 4), Dose(RdInsulin, 1, 18, 0, 6),
                         Dose(RdInsulin, 2, 7, 0, 5), Dose(RdInsulin, 1, 22, 1, 10),
                         Dose(RdBolus, 3, 12, -1, 2.5), Dose(RdCarb, 3, 8, -1, 45),
                         Dose(RdCarb, 3, 13, -1, 30), G(3, 8, 0, 100)});
    std::vector<RepDose> got = DoseFigures(d);
    struct Want {
        const char* name;
        double total;
        int days;
    } want[] = {{"Reg.", 15, 2}, {"NPH", 10, 1}, {"bolus", 2.5, 1}, {"carbohydrates", 75, 1}};
    ASSERT_EQ(got.size(), std::size(want));
    for (size_t k = 0; k < got.size(); ++k) {
        EXPECT_EQ(got[k].name, want[k].name);
        EXPECT_DOUBLE_EQ(got[k].total, want[k].total);
        EXPECT_EQ(got[k].days, want[k].days);
        // Only the last entry, the carbohydrates, is in grams, so this relies on the order of
        // want.
        EXPECT_EQ(got[k].grams, k == 3);
    }
}

} // namespace
