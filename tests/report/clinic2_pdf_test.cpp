// The clinic's pages as pdftotext reads them back: the meal groups, the
// pairs, the lows and patterns, the weeks and treatments and the sources,
// for a Profile's 14 days in mg/dL and in mmol/L and a One Touch II's 90.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "report/pdf.h"
#include "dump/fields.h"
#include "report/period.h"
#include "support/tempdir.h"

namespace {

std::string Shell(const std::string& cmd)
{
    std::string out;
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    pclose(p);
    return out;
}

// The text with each run of blanks one space, so that table rows read as
// their cells in order.
std::string Words(const std::string& pdf)
{
    std::string t = Shell("pdftotext -layout '" + pdf + "' -"), w;
    for (char ch : t) {
        bool blank = ch == ' ' || ch == '\t';
        if (blank && !w.empty() && w.back() == ' ')
            continue;
        w += blank ? ' ' : ch;
    }
    return w;
}

RepRec G(int64_t day, int h, int mi, double mgdl, int event, bool profile)
{
    RepRec rr{};
    Reading& r = rr.rec;
    int y, mo, d;
    CivilFromDays(day, &y, &mo, &d);
    r.kind = RdGlucose;
    r.profile = profile;
    r.meter = {y, mo, d, h, mi, 0};
    r.event = event;
    r.insulinType = -1;
    r.hasValue = r.mgdlKnown = true;
    r.value = r.mgdl = mgdl;
    rr.at = r.meter;
    return rr;
}

// 2026-03-07 to 03-20 (days 7..20 as d): Pre Breakfast 100 + d, After
// Breakfast 160 + d (a rise of 60), Pre Dinner 120, Bedtime 150, Reg. 4 U;
// lows of 60 at 10:30 on 16-18 March (no event). 59 readings.
ReportData Profile14(bool mmol)
{
    ReportData d;
    d.title = "Clinic";
    d.mmol = mmol;
    d.meters.push_back({"PR0012345", true});
    d.fromY = d.toY = 2026;
    d.fromMo = d.toMo = 3;
    d.fromD = 7;
    d.toD = 20;
    for (int k = 7; k <= 20; ++k) {
        int64_t day = DaysFromCivil(2026, 3, k);
        d.recs.push_back(G(day, 7, 0, 100 + k, 2, true));
        RepRec ins = G(day, 7, 5, 0, -1, true);
        ins.rec.kind = RdInsulin;
        ins.rec.hasValue = false;
        ins.rec.insulinType = 0;
        ins.rec.hasAmount = true;
        ins.rec.amount = 4;
        d.recs.push_back(ins);
        d.recs.push_back(G(day, 8, 30, 160 + k, 3, true));
        if (k >= 16 && k <= 18)
            d.recs.push_back(G(day, 10, 30, 60, 0, true));
        d.recs.push_back(G(day, 18, 0, 120, 6, true));
        d.recs.push_back(G(day, 22, 0, 150, 9, true));
    }
    RepOrigin o;
    o.when = "2026-03-20T19:00:00+00:00";
    o.serial = "PR0012345";
    o.profile = true;
    o.records = o.meterCount = o.verified = 73;
    o.headerOk = o.hasClock = true;
    o.offset = 125;
    d.labA1c.push_back({DaysFromCivil(2026, 3, 10), 7.0, false});
    d.provenance.known = true;
    d.provenance.origins.push_back(o);
    return d;
}

struct Case {
    bool mmol;
    std::vector<std::string> want;
};

TEST(ClinicPdf, AProfilesFourteenDays)
{
    const Case cases[] = {
        {false,
         {"Meal context", "Target 70-180 mg/dL",
          // mean 100 + 13.5, SD of 7..20: sqrt(17.5)
          "Fasting (before breakfast) 14 114 4 0 (0%) 14 (100%) 0 (0%)",
          "Before lunch or dinner 14 120 0 0 (0%) 14 (100%) 0 (0%)",
          "After meals 14 174 4 0 (0%) 14 (100%) 0 (0%)", "Bedtime 14 150 0",
          "Other 3 60 0 3 (100%) 0 (0%) 0 (0%)", "Breakfast 14 +60 mg/dL", "All meals 14 +60 mg/dL",
          "Lows between 10:00 and 13:00 on 3 of 5 days, 16-20 March",
          "Readings below 70 mg/dL: 3, of them below 54: 0, at night: 0", "2026-03-16 10:30 60",
          "Day by day",
          "2026-03-07 to 2026-03-13: 28 readings, 4.0 a day; 7 of 7 days with 4 or more",
          "2026-03-14 to 2026-03-20: 31 readings, 4.4 a day; 7 of 7 days with 4 or more",
          "Insulin Reg. 56.0 U 14 4.0 U",
          // the 16 readings of 7-10 March: 4 days with readings of the 30
          // up to the lab's day, too few for an estimate
          "Lab A1C and the estimate", "2026-03-10 7.0 % (53 mmol/mol) - 16",
          "Where the readings came from",
          "1 downloads and 0 imported files of the history, 73 record lines, 73 with a right",
          "Record counts other than the meter's own: 0. Readings typed in: 0.",
          "Largest clock offset at a download (the PC's time less the meter's): +2 min 05 s.",
          "2026-03-20 19:00 PR0012345 Profile download 73 of 73 73 + header +2 min 05 s"}},
        {true,
         {"Target 3.9-10.0 mmol/L", "Fasting (before breakfast) 14 6.3 0.2 0 (0%) 14 (100%) 0 (0%)",
          "After meals 14 9.6 0.2", "Other 3 3.3 0.0 3 (100%)", "Breakfast 14 +3.3 mmol/L",
          "Lows between 10:00 and 13:00 on 3 of 5 days, 16-20 March",
          "Readings below 3.9 mmol/L: 3, of them below 3.0: 0, at night: 0",
          "2026-03-16 10:30 3.3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mmol ? "mmol/L" : "mg/dL");
        TempDir dir{"glytab-clinic"};
        std::string pdf = dir / "r.pdf", why;
        ASSERT_TRUE(WriteReportPdf(Profile14(c.mmol), pdf, &why)) << why;
        std::string w = Words(pdf);
        for (const std::string& s : c.want)
            EXPECT_NE(w.find(s), std::string::npos) << "lacks \"" << s << "\":\n" << w;
        EXPECT_EQ(Shell("qpdf --check '" + pdf + "'").find("No syntax or stream encoding errors") ==
                      std::string::npos,
                  false);
    }
}

// A One Touch II's 90 days in mmol/L: the slots' table, no pairs, a
// strip a week (12 weeks and 6 days), two very lows at night.
TEST(ClinicPdf, AOneTouchIIsNinetyDays)
{
    ReportData d;
    d.title = "Ninety";
    d.mmol = true;
    d.meters.push_back({"OT55501234", false});
    int64_t first = DaysFromCivil(2026, 1, 1);
    CivilFromDays(first, &d.fromY, &d.fromMo, &d.fromD);
    CivilFromDays(first + 89, &d.toY, &d.toMo, &d.toD);
    for (int64_t k = 0; k < 90; ++k) {
        d.recs.push_back(G(first + k, 7, 15, 126, 0, false));
        d.recs.push_back(G(first + k, 19, 0, k % 2 ? 216 : 144, 0, false));
        if (k == 30 || k == 31)
            d.recs.push_back(G(first + k, 2, 0, 50, 0, false));
    }
    TempDir dir{"glytab-clinic"};
    std::string pdf = dir / "r.pdf", why;
    ASSERT_TRUE(WriteReportPdf(d, pdf, &why)) << why;
    std::string w = Words(pdf);
    const char* want[] = {
        "The meter records no events: the readings by the slot of the day.",
        "Night 0-6 h 2 2.8 0.0 2 (100%) 0 (0%) 0 (0%)",
        "Breakfast 6-10 h 90 7.0 0.0 0 (0%) 90 (100%) 0 (0%)",
        // 144 and 216 mg/dL alike: 10.0 mmol/L mean, 45 above 10.0
        "Dinner 18-22 h 90 10.0 2.0 0 (0%) 45 (50%) 45 (50%)",
        "Before-and-after pairs need a meter that records meal events.",
        "Readings below 3.9 mmol/L: 2, of them below 3.0: 2, at night: 2",
        "2026-01-31 02:00 2.8 below 3.0 night",
        // highs every other day, of 18-31 March on the 19th, 21st, ... 31st:
        // the latest span of three first, then the latest of those left
        "Highs between 19:00 and 22:00 on 3 of 5 days, 21-25 March\n Highs between 19:00 and "
        "22:00 on 3 of 5 days, 27-31 March",
        "2026-03-26 to 2026-03-31: 12 readings, 2.0 a day; 0 of 6 days with 4 or more",
        "No insulin or carbohydrates recorded.",
        "The sources of these readings were not read.",
    };
    for (const char* s : want)
        EXPECT_NE(w.find(s), std::string::npos) << "lacks \"" << s << "\":\n" << w;
    size_t weeks = 0;
    for (size_t at = 0; (at = w.find("days with 4 or more", at)) != std::string::npos; ++at)
        ++weeks;
    EXPECT_EQ(weeks, 13u);
}

// Two meters: each logbook record marked with its meter's serial; one
// meter: none.
TEST(ClinicPdf, TheLogbookMarksEachRecordsMeterWhenThereAreSeveral)
{
    for (int meters : {1, 2}) {
        SCOPED_TRACE(meters);
        ReportData d = Profile14(false);
        if (meters == 2) {
            d.meters.push_back({"OT55501234", false});
            d.recs[0].meter = 1;
            d.recs[0].rec.profile = false;
        }
        TempDir dir{"glytab-clinic"};
        std::string pdf = dir / "r.pdf", why;
        ASSERT_TRUE(WriteReportPdf(d, pdf, &why)) << why;
        std::string book = Shell("pdftotext -layout -f 2 -l 2 '" + pdf + "' -");
        size_t pr = 0;
        for (size_t at = 0; (at = book.find("PR0012345", at)) != std::string::npos; ++at)
            ++pr;
        EXPECT_EQ(book.find("OT55501234") != std::string::npos, meters == 2) << book;
        // every record of page 2 but the one of the other meter
        if (meters == 2)
            EXPECT_GE(pr, 20u) << book;
        else
            EXPECT_EQ(pr, 0u) << book;
    }
}

} // namespace
