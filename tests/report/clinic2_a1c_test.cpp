// The lab's A1C: glytab-history's a1c command over a history, and the
// report's estimates of 30-day windows and the lab results it shows.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dump/fields.h"
#include "history/open.h"
#include "historycmd/histfill.h"
#include "report/a1c.h"
#include "report/period.h"

namespace {

const char* const R1 = "\"TUE\",\"03/10/26\",\"08:00:00   \",\"  130 \", 00";

TEST(ClinicA1cCommand, AddListRemove)
{
    ScratchDir dir;
    std::string db = dir.path + "/history.db";
    {
        Db h;
        ASSERT_TRUE(OpenHistory(h, db).ok());
        AddTestDownload(h, MakeDump("OT00000001", " M.D.Y.  ", {R1}), "2026-03-10T09:00:00+00:00");
    }
    const struct {
        std::vector<std::string> args;
        int status;
        const char* out; // a line of it, or of err when the status is not 0
    } steps[] = {
        {{"a1c", "add", "2026-01-15", "7.2"}, 0, "added 2026-01-15 7.2 %"},
        {{"a1c", "add", "2026-03-10", "53", "mmol/mol"}, 0, "added 2026-03-10 53 mmol/mol"},
        {{"a1c", "add", "2026-03-10", "7.0", "%"}, 0, "replaced 2026-03-10 7 %"},
        {{"a1c", "add", "2026-02-30", "7.0"}, 2, "a1c add needs a date YYYY-MM-DD"},
        {{"a1c", "add", "2026-02-01", "30"}, 2, "a1c add needs a value from 3 to 20 %"},
        {{"a1c", "add", "2026-02-01", "7x"}, 2, "a1c add needs a value from 3 to 20 %"},
        {{"a1c", "add", "2026-02-01", "250", "mmol/mol"}, 2, "from 9 to 195 mmol/mol"},
        {{"a1c", "add", "2026-02-01", "7", "percent"}, 2, "a1c add takes % or mmol/mol"},
        {{"a1c", "add", "2026-02-01"}, 2, "a1c add needs DATE VALUE"},
        {{"a1c", "list"}, 0, "2026-01-15 7.2 %  entered "},
        {{"a1c", "remove", "2026-01-16"}, 2, "no A1C result of 2026-01-16"},
        {{"a1c", "remove", "2026-01-15"}, 0, "removed 2026-01-15"},
        {{"a1c", "list"}, 0, "2026-03-10 7 %  entered "},
        {{"a1c"}, 2, "a1c needs add, list or remove"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.args.size() > 1 ? s.args[1] + " " + (s.args.size() > 2 ? s.args[2] : "")
                                       : "a1c");
        RunOut r = RunHist(db, s.args);
        EXPECT_EQ(r.status, s.status) << r.err;
        const std::string& text = s.status == 0 ? r.out : r.err;
        EXPECT_NE(text.find(s.out), std::string::npos) << text;
    }
    RunOut r = RunHist(db, {"a1c", "list"});
    EXPECT_EQ(r.out.find("2026-01-15"), std::string::npos) << r.out;

    // the report reads them back
    ReportData d;
    std::string why;
    ASSERT_TRUE(ReadLabA1c(db, &d, &why)) << why;
    ASSERT_EQ(d.labA1c.size(), 1u);
    EXPECT_EQ(d.labA1c[0].day, DaysFromCivil(2026, 3, 10));
    EXPECT_FALSE(d.labA1c[0].mmolMol);
    EXPECT_DOUBLE_EQ(d.labA1c[0].value, 7.0);
}

TEST(ClinicA1c, TheLabsScales)
{
    const struct {
        double value;
        bool mmolMol;
        double percent;
    } cases[] = {{7.2, false, 7.2}, {53, true, 0.09148 * 53 + 2.152}, {48, true, 6.54304}};
    for (const auto& c : cases)
        EXPECT_NEAR(A1cPercent({0, c.value, c.mmolMol}), c.percent, 1e-9) << c.value;
    EXPECT_NEAR(A1cMmolMol(7.0), 53.0, 0.01);
}

RepRec Reading(int64_t day, int hour, double mgdl)
{
    RepRec rr{};
    CivilFromDays(day, &rr.rec.meter.y, &rr.rec.meter.mo, &rr.rec.meter.d);
    rr.rec.meter.h = hour;
    rr.rec.kind = RdGlucose;
    rr.rec.hasValue = rr.rec.mgdlKnown = true;
    rr.rec.value = rr.rec.mgdl = mgdl;
    rr.rec.insulinType = -1;
    rr.at = rr.rec.meter;
    return rr;
}

// n days from first, perDay readings of mgdl(k) on day k (at 08:00, 20:00, ...).
ReportData Days(int64_t first, int n, double (*mgdl)(int), int perDay = 2)
{
    ReportData d;
    CivilFromDays(first, &d.fromY, &d.fromMo, &d.fromD);
    CivilFromDays(first + n - 1, &d.toY, &d.toMo, &d.toD);
    for (int k = 0; k < n; ++k)
        for (int i = 0; i < perDay; ++i)
            d.recs.push_back(Reading(first + k, 8 + 12 * i % 16, mgdl(k)));
    return d;
}

// 60 days, two readings a day: 100 mg/dL for 30 days, then 200. Windows
// end on days 59, 52, 45, 38, 31; that of day 52 holds days 23-52: 7 of
// 100 and 23 of 200.
TEST(ClinicA1c, EstimatesOfThirtyDayWindowsWorkedByHand)
{
    int64_t first = DaysFromCivil(2026, 1, 1);
    ReportData d = Days(first, 60, [](int k) { return k < 30 ? 100.0 : 200.0; });
    std::vector<RepA1cPoint> e = A1cEstimates(d);
    const struct {
        int end;
        double mean;
    } want[] = {{31, (28 * 100 + 2 * 200) / 30.0},
                {38, (21 * 100 + 9 * 200) / 30.0},
                {45, (14 * 100 + 16 * 200) / 30.0},
                {52, (7 * 100 + 23 * 200) / 30.0},
                {59, 200}};
    ASSERT_EQ(e.size(), std::size(want));
    for (size_t k = 0; k < e.size(); ++k) {
        EXPECT_EQ(e[k].day, first + want[k].end);
        EXPECT_EQ(e[k].readings, 60);
        EXPECT_TRUE(e[k].enough);
        EXPECT_NEAR(e[k].percent, (want[k].mean + 46.7) / 28.7, 1e-9);
    }
    EXPECT_NEAR(e[3].percent, 7.7828, 1e-4);
    // on a day of its own: the 30 days up to it, those before the readings
    // empty; 10 days with readings are too few for the estimate
    RepA1cPoint at = A1cEstimateAt(d, first + 9);
    EXPECT_EQ(at.readings, 20);
    EXPECT_NEAR(at.percent, (100 + 46.7) / 28.7, 1e-9);
    EXPECT_FALSE(at.enough);
    EXPECT_TRUE(A1cEstimateAt(d, first + 29).enough);
    EXPECT_EQ(A1cEstimateAt(d, first - 1).readings, 0);
    EXPECT_FALSE(A1cEstimateAt(d, first - 1).enough);

    // fewer than 30 days: one window, the period's
    ReportData s = Days(first, 14, [](int k) { return 154.0 + (k % 2 ? 10 : -10); });
    e = A1cEstimates(s);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].readings, 28);
    EXPECT_NEAR(e[0].percent, (154 + 46.7) / 28.7, 1e-9);
}

// A window follows the summary's rule for the estimate: 14 days with
// readings and 2 readings with a value a day over its days; one that fails
// it draws no point.
TEST(ClinicA1c, AWindowWithTooFewReadingsHasNoEstimate)
{
    int64_t first = DaysFromCivil(2026, 1, 1);
    auto flat = [](int) { return 150.0; };
    const struct {
        const char* name;
        int days, perDay;
        int drop;     // readings taken off the last day
        size_t shown; // windows drawn
    } cases[] = {
        {"one a day, 60 days", 60, 1, 0, 0},         {"two a day, 60 days", 60, 2, 0, 5},
        {"two a day less one reading", 30, 2, 1, 0}, {"two a day, exactly 30 days", 30, 2, 0, 1},
        {"13 days, one window", 13, 4, 0, 0},        {"14 days, one window", 14, 2, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReportData d = Days(first, c.days, flat, c.perDay);
        d.recs.resize(d.recs.size() - size_t(c.drop));
        std::vector<RepA1cPoint> e = A1cEstimates(d);
        EXPECT_EQ(e.size(), c.shown);
        for (const RepA1cPoint& p : e)
            EXPECT_TRUE(p.enough);
    }
    // 4 readings a day on only 13 of the 30 days: enough readings, too few days
    ReportData d = Days(first, 30, flat, 4);
    std::vector<RepRec> kept;
    for (const RepRec& rr : d.recs)
        if (RepDay(rr) - first < 13)
            kept.push_back(rr);
    for (int k = 0; k < 8; ++k)
        kept.push_back(Reading(first + 29, 9 + k, 150)); // day 30: 13 + 1 = 14 days
    kept.resize(kept.size() - 1);
    d.recs = kept;
    RepA1cPoint p = A1cEstimateAt(d, first + 29);
    EXPECT_EQ(p.readings, 13 * 4 + 7);
    EXPECT_FALSE(p.enough); // 59 readings: under 2 a day
    d.recs.push_back(Reading(first + 29, 20, 150));
    EXPECT_TRUE(A1cEstimateAt(d, first + 29).enough); // 14 days, 60 readings
}

TEST(ClinicA1c, TheLabResultsOfThePeriodAndThe120DaysBefore)
{
    int64_t first = DaysFromCivil(2026, 3, 1);
    ReportData d = Days(first, 31, [](int) { return 120.0; });
    for (int64_t day : {first - 121, first - 120, first + 10, first + 30, first + 31})
        d.labA1c.push_back({day, 7.0, false});
    std::vector<RepLabA1c> shown = LabA1cShown(d);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].day, first - 120);
    EXPECT_EQ(shown[2].day, first + 30);
}

} // namespace
