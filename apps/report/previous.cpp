// The previous period: its records taken and figured as the period's, and
// the two set side by side.
#include "report/previous.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "dump/fields.h"
#include "report/pdf_draw.h"
#include "report/period.h"
#include "report/stats.h"

// Works out the figures of the days just before the period and lays them beside the period's own
// as rows of text. PreviousDays gives the days, PreviousFigures fills a temporary ReportData
// through TakePeriod and FillReportStats and keeps its figures, and CompareRows reads them from
// data.previous, which must be filled by then. Each cell starts as a Fig, so a missing figure
// becomes RepNoFigure and not a zero.
const char RepNoFigure[] = "\u2014";

// A period of days 100 to 129 has 30 days, so the previous one is 70 to 99, with no gap or
// overlap.
void PreviousDays(const ReportData& d, int64_t* from, int64_t* to)
{
    int64_t first = DaysFromCivil(d.fromY, d.fromMo, d.fromD);
    int64_t last = DaysFromCivil(d.toY, d.toMo, d.toD);
    *to = first - 1;
    *from = first - (last - first + 1);
}

RepPrevious PreviousFigures(const ReportData& data, int64_t from, int64_t to,
                            std::vector<RepRec>* recs, const std::vector<RepMeter>& meters)
{
    // The records taken are moved out of recs into this local and go with it on return; the caller
    // gets figures only.
    ReportData prev;
    // Units, target and days go in before FillReportStats, which is handed nothing but prev.
    prev.mmol = data.mmol;
    prev.target = data.target;
    CivilFromDays(from, &prev.fromY, &prev.fromMo, &prev.fromD);
    CivilFromDays(to, &prev.toY, &prev.toMo, &prev.toD);
    std::vector<int> readings;
    TakePeriod(recs, meters, from, to, &prev, &readings);
    FillReportStats(&prev);
    RepPrevious p;
    p.known = true;
    p.from = from;
    p.to = to;
    p.stats = prev.stats;
    p.daysInPeriod = prev.daysInPeriod;
    p.daysWithReadings = prev.daysWithReadings;
    p.perDay = prev.perDay;
    return p;
}

namespace {

// A figure as the table shows it: rounded to its decimals, half away from
// zero (as the summary rounds), or none.
struct Fig {
    bool has;
    double v;
};

double Shown(double v, int decimals)
{
    // Decimals is 0 or 1 here: anything but 0 rounds to tenths.
    double scale = decimals ? 10 : 1;
    double r = std::round(v * scale) / scale;
    return r == 0 ? 0 : r; // no "-0"
}

std::string Text(Fig f, int decimals)
{
    if (!f.has)
        return RepNoFigure;
    char t[32];
    // Rounded before printing because printf may take a tie to even: 2.5 without decimals would
    // print as 2, where Shown gives 3.
    snprintf(t, sizeof t, "%.*f", decimals, Shown(f.v, decimals));
    return t;
}

std::string Change(Fig a, Fig b, int decimals)
{
    if (!a.has || !b.has)
        return RepNoFigure;
    // Taken from the rounded figures, so that the row adds up for the reader: 7.26 and 7.14 show
    // as 7.3 and 7.1 and change by +0.2, though the raw difference is 0.12. The outer Shown clears
    // the binary residue of the subtraction.
    double d = Shown(Shown(a.v, decimals) - Shown(b.v, decimals), decimals);
    char t[32];
    // printf writes the minus itself, and no change stays an unsigned 0.
    snprintf(t, sizeof t, d > 0 ? "+%.*f" : "%.*f", decimals, d);
    return t;
}

// One side's figures, as the summary has them.
struct Side {
    // Borrowed from the ReportData being compared, so a Side must not outlive it.
    const RepStats* s;
    int daysIn, daysWith;
    double perDay;
};

} // namespace

std::vector<RepCompareRow> CompareRows(const ReportData& d)
{
    const bool mm = d.mmol;
    const std::string u = std::string(" (") + PdfUnits(mm) + ")";
    const int vd = mm ? 1 : 0;
    Side now{&d.stats, d.daysInPeriod, d.daysWithReadings, d.perDay};
    Side before{&d.previous.stats, d.previous.daysInPeriod, d.previous.daysWithReadings,
                d.previous.perDay};
    std::vector<RepCompareRow> rows;
    // One getter serves both sides, so the two columns cannot read different fields. It is a plain
    // function pointer, so the lambdas passed in can capture nothing.
    auto add = [&](const std::string& label, Fig (*get)(const Side&), int decimals) {
        Fig a = get(now), b = get(before);
        rows.push_back({label, Text(a, decimals), Text(b, decimals), Change(a, b, decimals)});
    };
    add(
        "Readings",
        [](const Side& x) {
            return Fig{true, double(x.s->readings)};
        },
        0);
    add(
        "Readings per day",
        [](const Side& x) {
            return Fig{true, x.perDay};
        },
        1);
    add(
        "Days with readings",
        [](const Side& x) {
            return Fig{true, double(x.daysWith)};
        },
        0);
    add(
        "Mean" + u,
        [](const Side& x) {
            return Fig{x.s->any, x.s->mean};
        },
        vd);
    add(
        "SD" + u,
        [](const Side& x) {
            return Fig{x.s->any, x.s->sd};
        },
        vd);
    add(
        "CV (%)",
        [](const Side& x) {
            return Fig{x.s->any, double(x.s->cv)};
        },
        0);
    add(
        "Median" + u,
        [](const Side& x) {
            return Fig{x.s->any, x.s->median};
        },
        vd);
    add(
        "Min" + u,
        [](const Side& x) {
            return Fig{x.s->any, x.s->min};
        },
        vd);
    add(
        "Max" + u,
        [](const Side& x) {
            return Fig{x.s->any, x.s->max};
        },
        vd);
    add(
        "Of the readings HIGH",
        [](const Side& x) {
            return Fig{true, double(x.s->high)};
        },
        0);
    add(
        "Estimated A1C (%)",
        [](const Side& x) {
            return Fig{x.s->a1cEnough, x.s->a1c};
        },
        1);
    // Gated by readings and not by any: a side with only HIGH readings has risk indices and shares
    // but no mean.
    add(
        "LBGI",
        [](const Side& x) {
            return Fig{x.s->readings > 0, x.s->lbgi};
        },
        1);
    add(
        "HBGI",
        [](const Side& x) {
            return Fig{x.s->readings > 0, x.s->hbgi};
        },
        1);
    // Highest range first, skipping those the target lacks. Rows are pushed directly because the
    // getter would have to capture r, which add does not allow.
    for (int r = RepRanges - 1; r >= 0; --r) {
        if (!RepHasRange(d.target, r))
            continue;
        std::string name = PdfRangeName(r);
        name[0] = char(toupper((unsigned char)name[0]));
        Fig a{now.s->readings > 0, double(now.s->share[r])};
        Fig b{before.s->readings > 0, double(before.s->share[r])};
        rows.push_back({name + " " + RepRangeLabel(d.target, r, mm) + " " + PdfUnits(mm) + " (%)",
                        Text(a, 0), Text(b, 0), Change(a, b, 0)});
    }
    if (RepHasRange(d.target, 1))
        add(
            "Level 1 lows",
            [](const Side& x) {
                return Fig{true, double(x.s->low1)};
            },
            0);
    if (RepHasRange(d.target, 0))
        add(
            "Level 2 lows",
            [](const Side& x) {
                return Fig{true, double(x.s->low2)};
            },
            0);
    return rows;
}
