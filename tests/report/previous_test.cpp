// The previous period beside the period, and the readings the history set
// aside: figures against cases worked by hand in mg/dL and in mmol/L, the
// records taken through the one door (TakePeriod) the report's own go
// through, and the pages as pdftotext reads them back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "dump/fields.h"
#include "reading/flag.h"
#include "report/a1c.h"
#include "report/pdf.h"
#include "report/period.h"
#include "report/previous.h"
#include "report/stats.h"
#include "support/tempdir.h"

namespace {

// A glucose reading of 2026 (HIGH when v is 0): mg/dL unless mmol.
RepRec G(int mo, int d, int h, double v, bool mmol = false)
{
    RepRec rr{};
    Reading& r = rr.rec;
    r.kind = v == 0 ? RdHigh : RdGlucose;
    r.meter = {2026, mo, d, h, 0, 0};
    r.insulinType = -1;
    r.hasValue = v != 0;
    r.mmol = mmol;
    r.value = v;
    r.mgdl = mmol ? std::round(v * 18) : v;
    r.mgdlKnown = !mmol;
    rr.at = r.meter;
    return rr;
}

RepRec Flagged(RepRec rr, int flag, const char* reason)
{
    rr.rec.flag = flag;
    rr.rec.flagReason = reason;
    return rr;
}

// The report of the days from..to out of recs as PrepareReport makes it:
// the period taken, its figures, the previous period's from the rest.
ReportData Report(std::vector<RepRec> recs, bool mmol, int64_t from, int64_t to)
{
    std::vector<RepMeter> meters{{"OT55501234", false}};
    ReportData d;
    d.title = "Clinic";
    d.mmol = mmol;
    CivilFromDays(from, &d.fromY, &d.fromMo, &d.fromD);
    CivilFromDays(to, &d.toY, &d.toMo, &d.toD);
    std::vector<int> readings;
    TakePeriod(&recs, meters, from, to, &d, &readings);
    FillReportStats(&d);
    int64_t pf, pt;
    PreviousDays(d, &pf, &pt);
    d.previous = PreviousFigures(d, pf, pt, &recs, meters);
    return d;
}

std::map<std::string, RepCompareRow> Rows(const ReportData& d)
{
    std::map<std::string, RepCompareRow> m;
    for (const RepCompareRow& r : CompareRows(d))
        m[r.label] = r;
    return m;
}

const std::string No = RepNoFigure;

struct Want {
    const char* label;
    std::string now, before, change;
};

void Check(const ReportData& d, const std::vector<Want>& want)
{
    auto rows = Rows(d);
    for (const Want& w : want) {
        SCOPED_TRACE(w.label);
        auto it = rows.find(w.label);
        ASSERT_NE(it, rows.end());
        EXPECT_EQ(it->second.now, w.now);
        EXPECT_EQ(it->second.before, w.before);
        EXPECT_EQ(it->second.change, w.change);
    }
}

const int64_t Mar1 = DaysFromCivil(2026, 3, 1);

// Period 3-4 March: 100 and 200 on the 3rd, 150 on the 4th (mean 150, SD
// 50, CV 33; 2 of 3 in range: 67 %, 1 high: 33 %). Previous, 1-2 March:
// 60 and 120 on the 1st (mean 90, SD 42.4, CV 47; 1 low: 50 %, 1 in
// range: 50 %). LBGI 0.161 and 6.785, HBGI 4.830 and 0.072.
TEST(PreviousPeriod, FiguresSideBySideWorkedByHandInMgdl)
{
    ReportData d = Report({G(3, 1, 8, 60), G(3, 1, 20, 120), G(3, 3, 8, 100), G(3, 3, 20, 200),
                           G(3, 4, 8, 150), G(2, 28, 8, 300)},
                          false, Mar1 + 2, Mar1 + 3);
    ASSERT_TRUE(d.previous.known);
    EXPECT_EQ(d.previous.from, Mar1);
    EXPECT_EQ(d.previous.to, Mar1 + 1);
    Check(d, {{"Readings", "3", "2", "+1"},
              {"Readings per day", "1.5", "1.0", "+0.5"},
              {"Days with readings", "2", "1", "+1"},
              {"Mean (mg/dL)", "150", "90", "+60"},
              {"SD (mg/dL)", "50", "42", "+8"},
              {"CV (%)", "33", "47", "-14"},
              {"Median (mg/dL)", "150", "90", "+60"},
              {"Min (mg/dL)", "100", "60", "+40"},
              {"Max (mg/dL)", "200", "120", "+80"},
              {"Of the readings HIGH", "0", "0", "0"},
              {"Estimated A1C (%)", No, No, No},
              {"LBGI", "0.2", "6.8", "-6.6"},
              {"HBGI", "4.8", "0.1", "+4.7"},
              {"Very high > 250 mg/dL (%)", "0", "0", "0"},
              {"High 181-250 mg/dL (%)", "33", "0", "+33"},
              {"In range 70-180 mg/dL (%)", "67", "50", "+17"},
              {"Low 54-69 mg/dL (%)", "0", "50", "-50"},
              {"Very low < 54 mg/dL (%)", "0", "0", "0"},
              {"Level 1 lows", "0", "1", "-1"},
              {"Level 2 lows", "0", "0", "0"}});
}

// In mmol/L as the meter showed them: 7.5, 7.0, 7.3 (mean 7.27, shown
// 7.3) against 7.0, 7.1, 7.3 (mean 7.13, shown 7.1): the change is that
// of the figures shown, +0.2, not +0.1 of the exact means. A previous
// period of one HIGH has no mean; the pregnancy target no very high.
TEST(PreviousPeriod, FiguresSideBySideWorkedByHandInMmol)
{
    ReportData d = Report({G(3, 1, 8, 7.0, true), G(3, 1, 12, 7.1, true), G(3, 2, 8, 7.3, true),
                           G(3, 3, 8, 7.5, true), G(3, 3, 12, 7.0, true), G(3, 4, 8, 7.3, true)},
                          true, Mar1 + 2, Mar1 + 3);
    Check(d, {{"Mean (mmol/L)", "7.3", "7.1", "+0.2"},
              {"SD (mmol/L)", "0.3", "0.2", "+0.1"},
              {"Median (mmol/L)", "7.3", "7.1", "+0.2"},
              {"Min (mmol/L)", "7.0", "7.0", "0.0"},
              {"In range 3.9-10.0 mmol/L (%)", "100", "100", "0"}});

    ReportData h = Report({G(3, 1, 8, 0, true), G(3, 3, 8, 5.5, true)}, true, Mar1 + 2, Mar1 + 3);
    Check(h, {{"Readings", "1", "1", "0"},
              {"Mean (mmol/L)", "5.5", No, No},
              {"Of the readings HIGH", "0", "1", "-1"},
              {"Very high > 13.9 mmol/L (%)", "0", "100", "-100"}});
    ASSERT_TRUE(RepTargetFor("pregnancy", true, &h.target));
    for (const RepCompareRow& r : CompareRows(h))
        EXPECT_EQ(r.label.find("Very high"), std::string::npos) << r.label;
}

// The estimate only where its rule allows: 14 days of 2 readings of 154
// mg/dL give 7.0 %, 14 days of 1 a day none.
TEST(PreviousPeriod, TheEstimateWhereItsRuleAllows)
{
    std::vector<RepRec> recs;
    for (int k = 0; k < 28; ++k) {
        int64_t day = Mar1 + k;
        int y, mo, dd;
        CivilFromDays(day, &y, &mo, &dd);
        recs.push_back(G(mo, dd, 8, 154));
        if (k >= 14)
            recs.push_back(G(mo, dd, 20, 154));
    }
    ReportData d = Report(recs, false, Mar1 + 14, Mar1 + 27);
    Check(d, {{"Estimated A1C (%)", "7.0", No, No}, {"Readings per day", "2.0", "1.0", "+1.0"}});
}

// Readings set aside count in no figure, here or in the previous period,
// but stay in the period's records for the logbook; the summary's line
// counts them by why, the most first.
TEST(SetAside, OutOfEveryFigureAndCountedByWhy)
{
    std::vector<RepRec> recs{
        G(3, 1, 8, 100),
        Flagged(G(3, 1, 9, 40), FlagNotPerson, "her brother's"),
        G(3, 3, 8, 120),
        Flagged(G(3, 3, 9, 0), FlagControl, "control bottle"),
        Flagged(G(3, 3, 10, 45), FlagControl, ""),
        G(3, 4, 8, 140),
        Flagged(G(3, 4, 22, 300), FlagTest, "tried a new strip"),
    };
    ReportData d = Report(recs, false, Mar1 + 2, Mar1 + 3);
    ASSERT_EQ(d.recs.size(), 2u);
    ASSERT_EQ(d.setAside.size(), 3u);
    EXPECT_EQ(d.setAside[0].rec.flag, FlagControl);
    EXPECT_EQ(d.setAside[2].rec.flagReason, "tried a new strip");
    const RepStats& s = d.stats;
    EXPECT_EQ(s.readings, 2);
    EXPECT_EQ(s.high, 0);
    EXPECT_DOUBLE_EQ(s.mean, 130);
    EXPECT_EQ(s.low1 + s.low2, 0);
    EXPECT_EQ(s.share[2], 100);
    EXPECT_EQ(d.perSlot[RepSlotOf(8)], 2);
    EXPECT_EQ(d.perSlot[RepSlotOf(22)], 0);
    EXPECT_DOUBLE_EQ(s.lbgi, 0);
    EXPECT_NEAR(s.hbgi, (10 * std::pow(RepRiskF(120), 2) + 10 * std::pow(RepRiskF(140), 2)) / 2,
                1e-12);
    EXPECT_EQ(d.previous.stats.readings, 1); // the 40 of another person left out
    EXPECT_DOUBLE_EQ(d.previous.stats.mean, 100);
    EXPECT_EQ(d.previous.stats.low2, 0);
    std::vector<RepA1cPoint> e = A1cEstimates(d);
    EXPECT_TRUE(e.empty());
    EXPECT_EQ(A1cEstimateAt(d, Mar1 + 3).readings, 2);

    const struct {
        std::vector<int> flags;
        const char* text;
    } texts[] = {
        {{}, ""},
        {{FlagError}, "1 reading set aside: 1 error"},
        {{FlagNotPerson, FlagControl, FlagControl},
         "3 readings set aside: 2 control-solution, "
         "1 not-this-person"},
        {{FlagTest, FlagNotPerson}, "2 readings set aside: 1 not-this-person, 1 test"},
    };
    for (const auto& t : texts) {
        std::vector<RepRec> aside;
        for (int f : t.flags)
            aside.push_back(Flagged(G(3, 3, 8, 100), f, ""));
        EXPECT_EQ(RepSetAsideText(aside), t.text);
    }
}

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

// The text with each run of blanks one space.
std::string Words(const std::string& text)
{
    std::string w;
    for (char ch : text) {
        bool blank = ch == ' ' || ch == '\t';
        if (blank && !w.empty() && w.back() == ' ')
            continue;
        w += blank ? ' ' : ch;
    }
    return w;
}

struct Box {
    double x0, y0, x1, y1;
    std::string word;
};

// The words of page p with their boxes, as pdftotext -bbox gives them.
std::vector<Box> Boxes(const std::string& pdf, int p)
{
    std::string pg = std::to_string(p);
    std::istringstream in(Shell("pdftotext -bbox -f " + pg + " -l " + pg + " '" + pdf + "' -"));
    std::vector<Box> out;
    std::string line;
    while (std::getline(in, line)) {
        Box b;
        char word[512];
        if (sscanf(line.c_str(),
                   " <word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\">%511[^<]", &b.x0,
                   &b.y0, &b.x1, &b.y1, word) == 5) {
            b.word = word;
            out.push_back(b);
        }
    }
    return out;
}

// The words of the page past its right edge (less a margin of 20).
std::string Outside(const std::vector<Box>& boxes, double width)
{
    std::string found;
    for (const Box& b : boxes)
        if (b.x1 > width - 20 || b.x0 < 20)
            found += b.word + "\n";
    return found;
}

// The words of the page that overlap another's (a little overlap of the
// boxes' edges allowed: fonts' ascent and descent meet).
std::string Overlaps(const std::vector<Box>& boxes)
{
    std::string found;
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            const Box &a = boxes[i], &b = boxes[j];
            double w = std::min(a.x1, b.x1) - std::max(a.x0, b.x0);
            double h = std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
            if (w > 0.5 && h > 2)
                found += a.word + " / " + b.word + "\n";
        }
    return found;
}

int PageOf(const std::string& pdf, const std::string& text, int pages)
{
    for (int p = 1; p <= pages; ++p)
        if (Words(Shell("pdftotext -layout -f " + std::to_string(p) + " -l " + std::to_string(p) +
                        " '" + pdf + "' -"))
                .find(text) != std::string::npos)
            return p;
    return 0;
}

// The pages: the table of the two periods and its rows, the one line when
// the previous period has no readings, the set-aside readings greyed in
// the logbook with why and the reason, the summary's line; no word drawn
// over another on the pages of the table and of the summary.
TEST(PreviousPeriodPdf, TheTableTheLineAndTheSetAside)
{
    std::vector<RepRec> recs{G(3, 1, 8, 60),
                             G(3, 1, 20, 120),
                             G(3, 3, 8, 100),
                             Flagged(G(3, 3, 9, 40), FlagControl, "wrong bottle"),
                             Flagged(G(3, 3, 10, 42), FlagControl, ""),
                             Flagged(G(3, 3, 11, 43), FlagNotPerson, "")};
    recs.push_back(G(3, 3, 20, 200));
    recs.push_back(G(3, 4, 8, 150));
    const struct {
        bool mmol;
        int64_t from;
        std::vector<std::string> want;
    } cases[] = {
        {false,
         Mar1 + 2,
         {"The previous period", "2026-03-01 to 2026-03-02", "Figure This period Previous Change",
          "Readings 3 2 +1", "Mean (mg/dL) 150 90 +60", "In range 70-180 mg/dL (%) 67 50 +17",
          "Estimated A1C (%) \u2014 \u2014 \u2014",
          "3 readings set aside: 2 control-solution, 1 not-this-person", "09:00 40",
          "set aside: control-", "(wrong bottle)", "set aside: not-this-"}},
        {true,
         Mar1 + 2,
         {"Mean (mmol/L) 8.3 5.0 +3.3", "SD (mmol/L) 2.8 2.4 +0.4", "LBGI 0.2 6.8 -6.6"}},
        {false, Mar1, {"No readings in the previous period, 2026-02-25 to 2026-02-28 (4 days)."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want[0]);
        ReportData d = Report(recs, c.mmol, c.from, Mar1 + 3);
        TempDir dir("glytab-prev");
        std::string pdf = dir.str() + "/r.pdf", why;
        ASSERT_TRUE(WriteReportPdf(d, pdf, &why)) << why;
        std::string info = Shell("pdfinfo '" + pdf + "'");
        int pages = atoi(info.c_str() + info.find("Pages:") + 6);
        std::string all = Words(Shell("pdftotext -layout '" + pdf + "' -"));
        for (const std::string& w : c.want)
            EXPECT_NE(all.find(w), std::string::npos) << "lacks \"" << w << "\":\n" << all;
        EXPECT_EQ(all.find("Readings 3 2 +1") == std::string::npos, c.from == Mar1);
        int p = PageOf(pdf, "The previous period", pages);
        ASSERT_GT(p, 1);
        EXPECT_EQ(Overlaps(Boxes(pdf, p)), "");
        EXPECT_EQ(Overlaps(Boxes(pdf, 1)), "");
        EXPECT_EQ(Outside(Boxes(pdf, p), 595), "");
        EXPECT_EQ(Outside(Boxes(pdf, 1), 595), "");
        if (c.mmol)
            continue;
        // a look at the page as pixels: it renders
        std::string png = dir.str() + "/prev";
        Shell("pdftoppm -r 60 -png -singlefile -f " + std::to_string(p) + " -l " +
              std::to_string(p) + " '" + pdf + "' '" + png + "'");
        EXPECT_TRUE(std::ifstream(png + ".png").good());
    }
}

} // namespace
