// The A1C estimates of the readings' windows and the lab's results.
#include "report/a1c.h"

#include <algorithm>

#include "companion/day.h"
#include "dump/fields.h"
#include "history/a1c.h"
#include "history/open.h"
#include "history/why.h"
#include "report/period.h"
#include "report/stats.h"

// Works out A1C estimates from the readings and loads and picks the lab's results. Running goes
// through the records once and builds totals by day, so that Point gets a window's figures by
// subtracting two entries; A1cEstimates and A1cEstimateAt differ in the windows they ask for. The
// lab's results take a separate path: ReadLabA1c fills data->labA1c, and LabA1cShown picks from
// what is there.
enum { Window = 30, Step = 7, LabBefore = 120 };

double A1cPercent(const RepLabA1c& a) { return a.mmolMol ? 0.09148 * a.value + 2.152 : a.value; }

double A1cMmolMol(double percent) { return (percent - 2.152) / 0.09148; }

namespace {

// Per day from first: the sum of mg/dL, the count of readings with a
// value and the days with readings (HIGH too, as the summary counts them),
// as running totals (index 0 before the first day).
struct Sums {
    int64_t first = 0;
    std::vector<double> sum;
    std::vector<int> n, days;
};

// Entry k covers the first k days. When last is before first only the zero entry is left, and
// Point then finds no days.
Sums Running(const ReportData& d, int64_t first, int64_t last)
{
    Sums s;
    s.first = first;
    size_t days = last >= first ? size_t(last - first + 1) : 0;
    s.sum.assign(days + 1, 0);
    s.n.assign(days + 1, 0);
    s.days.assign(days + 1, 0);
    for (const RepRec& rr : d.recs) {
        int64_t day = RepDay(rr);
        if (!RepIsReading(rr.rec) || day < first || day > last)
            continue;
        // Set rather than counted up, so several readings on one day still make one day.
        s.days[size_t(day - first + 1)] = 1;
        if (rr.rec.kind != RdGlucose || !rr.rec.hasValue)
            continue;
        s.sum[size_t(day - first + 1)] += RepValue(rr.rec, false);
        ++s.n[size_t(day - first + 1)];
    }
    for (size_t k = 1; k <= days; ++k) {
        s.sum[k] += s.sum[k - 1];
        s.n[k] += s.n[k - 1];
        s.days[k] += s.days[k - 1];
    }
    return s;
}

RepA1cPoint Point(const Sums& s, int64_t from, int64_t to)
{
    RepA1cPoint p;
    p.day = to;
    int64_t days = int64_t(s.n.size()) - 1;
    // With first 100 and last 136, the window 107 to 136 gives a = 7 and b = 37, which is 30 days.
    // Days outside the totals are cut off; if none remain, the point keeps no readings and is not
    // enough.
    int64_t a = std::max<int64_t>(from - s.first, 0), b = std::min<int64_t>(to - s.first + 1, days);
    if (b <= a)
        return p;
    p.readings = s.n[size_t(b)] - s.n[size_t(a)];
    // A mean of 154 mg/dL gives 200.7 / 28.7, about 7.0 percent.
    if (p.readings)
        p.percent = ((s.sum[size_t(b)] - s.sum[size_t(a)]) / p.readings + 46.7) / 28.7;
    p.enough = RepA1cEnough(s.days[size_t(b)] - s.days[size_t(a)], p.readings, int(to - from + 1));
    return p;
}

} // namespace

std::vector<RepA1cPoint> A1cEstimates(const ReportData& d)
{
    int64_t from = DaysFromCivil(d.fromY, d.fromMo, d.fromD);
    int64_t to = DaysFromCivil(d.toY, d.toMo, d.toD);
    // An empty book range (bookTo before bookFrom) sets no limit.
    if (d.bookTo >= d.bookFrom) {
        from = std::max(from, d.bookFrom);
        to = std::min(to, d.bookTo);
    }
    std::vector<RepA1cPoint> out;
    if (to < from)
        return out;
    Sums s = Running(d, from, to);
    if (to - from + 1 < Window) {
        RepA1cPoint p = Point(s, from, to);
        if (p.enough)
            out.push_back(p);
        return out;
    }
    // A span of days 1 to 44 gives windows ending on days 44, 37 and 30; one ending on 23 would
    // start before day 1.
    for (int64_t end = to; end - Window + 1 >= from; end -= Step) {
        RepA1cPoint p = Point(s, end - Window + 1, end);
        if (p.enough)
            out.push_back(p);
    }
    std::reverse(out.begin(), out.end());
    return out;
}

RepA1cPoint A1cEstimateAt(const ReportData& d, int64_t day)
{
    // Sums just these 30 days, whatever the report's period, and returns the point even when it is
    // not enough.
    return Point(Running(d, day - Window + 1, day), day - Window + 1, day);
}

std::vector<RepLabA1c> LabA1cShown(const ReportData& d)
{
    int64_t from = DaysFromCivil(d.fromY, d.fromMo, d.fromD);
    int64_t to = DaysFromCivil(d.toY, d.toMo, d.toD);
    std::vector<RepLabA1c> out;
    for (const RepLabA1c& a : d.labA1c)
        if (a.day >= from - LabBefore && a.day <= to)
            out.push_back(a);
    return out;
}

bool ReadLabA1c(const std::string& path, ReportData* data, std::string* why)
{
    // Cleared first, so a failed read leaves no earlier results behind.
    data->labA1c.clear();
    Db db;
    DbResult r = OpenHistory(db, path);
    std::vector<HistA1c> rows;
    if (r.ok())
        r = ListA1c(db, &rows);
    if (!r.ok()) {
        *why = HistoryWhy(r);
        return false;
    }
    for (const HistA1c& h : rows) {
        RepLabA1c a;
        // A row whose day cannot be read is left out without failing the whole read.
        if (!ReadDay(h.day.c_str(), &a.day))
            continue;
        a.value = h.value;
        a.mmolMol = h.unit == "mmol/mol";
        data->labA1c.push_back(a);
    }
    return true;
}
