// The list of lows and the search for patterns of lows and highs.
#include "report/lows.h"

#include <algorithm>

#include "dump/fields.h"
#include "report/meals.h"
#include "report/period.h"
#include "report/stats.h"

std::vector<RepLow> LowList(const ReportData& data)
{
    std::vector<RepLow> lows;
    for (size_t k = 0; k < data.recs.size(); ++k) {
        const RepRec& rr = data.recs[k];
        if (rr.rec.kind != RdGlucose || !rr.rec.hasValue)
            continue;
        int range = RepRange(rr.rec, RepTarget{}); // below 70 and 54 mg/dL, whatever the target
        if (range > 1)
            continue;
        // k counts the skipped records too, so it indexes data.recs directly. The list is oldest
        // first only because data.recs is.
        lows.push_back({k, range == 0, rr.at.h < 6});
    }
    return lows;
}

namespace {

enum { SpanDays = 5, WindowHours = 3, LookDays = 14 };

// count[day][hour]: the readings of that side not yet set aside
struct Grid {
    int64_t first = 0;
    int days = 0;
    std::vector<int> count; // days * 24
    // h must be 0 to 23: an hour of 24 would land in the next day's row.
    int& at(int d, int h) { return count[size_t(d * 24 + h)]; }
};

// Counts days, not readings: four lows in the window on one day count once. h + WindowHours may
// not pass 24, so no window crosses midnight.
int DaysWith(Grid& g, int d0, int span, int h)
{
    int n = 0;
    for (int d = d0; d < d0 + span; ++d) {
        bool any = false;
        for (int k = h; k < h + WindowHours; ++k)
            any = any || g.at(d, k) > 0;
        n += any;
    }
    return n;
}

// Takes the best window and span, clears its cells and searches again. Each pattern taken clears
// at least three filled cells, so the loop ends.
void Search(Grid& g, bool high, std::vector<RepPattern>* out)
{
    // A grid shorter than five days is searched as one span; with one or two days the count cannot
    // reach three and nothing is found.
    int span = g.days < SpanDays ? g.days : int(SpanDays);
    for (;;) {
        int best = 0, bestH = 0, bestD = 0;
        for (int h = 0; h + WindowHours <= 24; ++h)
            for (int d = 0; d + span <= g.days; ++d) {
                int n = DaysWith(g, d, span, h);
                // The >= lets a later hour, then a later day, win a tie. Readings at 10:00 on days
                // 2, 3 and 5 give 3 for the windows from 8, 9 and 10 and, in a long enough grid,
                // for the spans from days 1 and 2; the result is hour 10, day 2.
                if (n > 0 && n >= best) {
                    best = n;
                    bestH = h;
                    bestD = d;
                }
            }
        if (best < 3)
            return;
        out->push_back({high, bestH, best, g.first + bestD, g.first + bestD + span - 1});
        for (int d = bestD; d < bestD + span; ++d)
            for (int k = bestH; k < bestH + WindowHours; ++k)
                g.at(d, k) = 0;
    }
}

} // namespace

std::vector<RepPattern> FindPatterns(const ReportData& data)
{
    std::vector<RepPattern> out;
    int64_t to = DaysFromCivil(data.toY, data.toMo, data.toD);
    int64_t from = DaysFromCivil(data.fromY, data.fromMo, data.fromD);
    Grid g[2];
    for (Grid& grid : g) {
        // Both ends count: with to = 100 and from = 50 the grid starts at day 87, which makes 14
        // days. A later from wins, so no day before the period is looked at.
        grid.first = to - LookDays + 1 > from ? to - LookDays + 1 : from;
        grid.days = int(to - grid.first + 1);
        if (grid.days < 1)
            return out;
        grid.count.assign(size_t(grid.days * 24), 0);
    }
    for (const RepRec& rr : data.recs) {
        if (!RepIsReading(rr.rec) || (rr.rec.kind == RdGlucose && !rr.rec.hasValue))
            continue;
        int64_t day = RepDay(rr);
        if (day < g[0].first || day > to)
            continue;
        int side = TargetSide(rr.rec, data);
        // g[0] holds the readings below the target, g[1] those above; readings in range are not
        // counted.
        if (side != 0)
            ++g[side > 0].at(int(day - g[0].first), rr.at.h);
    }
    for (int k = 0; k < 2; ++k) {
        size_t start = out.size();
        Search(g[k], k == 1, &out);
        // Search gives its patterns by number of days. Sorting from start on puts this side in
        // date order and leaves the lows ahead of the highs.
        std::stable_sort(out.begin() + long(start), out.end(),
                         [](const RepPattern& a, const RepPattern& b) {
                             return a.first != b.first ? a.first < b.first : a.hour < b.hour;
                         });
    }
    return out;
}

std::string PatternText(const RepPattern& p)
{
    static const char* const months[12] = {"January",   "February", "March",    "April",
                                           "May",       "June",     "July",     "August",
                                           "September", "October",  "November", "December"};
    int y1, m1, d1, y2, m2, d2;
    CivilFromDays(p.first, &y1, &m1, &d1);
    CivilFromDays(p.last, &y2, &m2, &d2);
    char text[160];
    // FindPatterns makes spans of at most five days, so comparing the months alone is enough:
    // "12-16 March", or "30 March - 3 April" over a month's end.
    std::string span = m1 == m2
                           ? std::to_string(d1) + "-" + std::to_string(d2) + " " + months[m2 - 1]
                           : std::to_string(d1) + " " + months[m1 - 1] + " - " +
                                 std::to_string(d2) + " " + months[m2 - 1];
    snprintf(text, sizeof text, "%s between %02d:00 and %02d:00 on %d of %d days, %s",
             p.high ? "Highs" : "Lows", p.hour, p.hour + WindowHours, p.days,
             int(p.last - p.first + 1), span.c_str());
    return text;
}
