// The weeks' testing and the treatments' daily means.
#include "report/daybyday.h"

#include <map>
#include <set>

#include "dump/fields.h"
#include "graph/recrow.h"
#include "report/period.h"
#include "report/stats.h"

// Sums up testing by week and treatments by kind. WeekFigures takes its span from RepDayByDayDays,
// where a book range that is not empty replaces the period altogether; DoseFigures uses no span
// and takes in all the records given. Both count readings or doses per calendar day through
// RepDay.
void RepDayByDayDays(const ReportData& data, int64_t* from, int64_t* to)
{
    *from = DaysFromCivil(data.fromY, data.fromMo, data.fromD);
    *to = DaysFromCivil(data.toY, data.toMo, data.toD);
    if (data.bookTo >= data.bookFrom) {
        *from = data.bookFrom;
        *to = data.bookTo;
    }
}

std::vector<RepWeek> WeekFigures(const ReportData& data)
{
    int64_t from, to;
    RepDayByDayDays(data, &from, &to);
    std::vector<RepWeek> weeks;
    if (to < from)
        return weeks;
    // One counter for each day of the span, so days without a reading still count in their week.
    std::vector<int> perDay(size_t(to - from + 1), 0);
    for (const RepRec& rr : data.recs) {
        int64_t d = RepDay(rr);
        if (RepIsReading(rr.rec) && d >= from && d <= to)
            ++perDay[size_t(d - from)];
    }
    for (int64_t w = from; w <= to; w += 7) {
        RepWeek wk;
        wk.first = w;
        // The last week may be short: a span of 10 days gives weeks of 7 and 3 days.
        for (int64_t d = w; d <= to && d < w + 7; ++d) {
            int n = perDay[size_t(d - from)];
            ++wk.days;
            wk.readings += n;
            // Adds 1 or 0: with a goal of 4, days with 4 or 5 readings count and a day with 3 does
            // not.
            wk.daysAtGoal += n >= data.testsPerDay;
        }
        weeks.push_back(wk);
    }
    return weeks;
}

std::vector<RepDose> DoseFigures(const ReportData& data)
{
    // key: insulin type 0-15, 16 bolus, 17 carbohydrates
    std::map<int, RepDose> doses;
    std::map<int, std::set<int64_t>> days;
    for (const RepRec& rr : data.recs) {
        const Reading& r = rr.rec;
        int key = r.kind == RdInsulin ? r.insulinType
                  : r.kind == RdBolus ? 16
                  : r.kind == RdCarb  ? 17
                                      : -1;
        // Skips other kinds of record and doses without an amount, so these add neither to the
        // total nor to the days.
        if (key < 0 || !r.hasAmount)
            continue;
        RepDose& d = doses[key];
        if (d.name.empty()) {
            // Types 12 to 15 have no name in the table and show their number, as in "type 13".
            d.name = key < 12    ? InsulinNames[key]
                     : key < 16  ? "type " + std::to_string(key)
                     : key == 16 ? "bolus"
                                 : "carbohydrates";
            d.grams = key == 17;
        }
        d.total += r.amount;
        // A set, so two doses on one day count as one day.
        days[key].insert(RepDay(rr));
    }
    std::vector<RepDose> out;
    // The map's key order puts insulins first by type, then bolus, then carbohydrates.
    for (auto& d : doses) {
        d.second.days = int(days[d.first].size());
        out.push_back(d.second);
    }
    return out;
}
