// The meal context's figures: the groups, their statistics and the
// before-and-after pairs.
#include "report/meals.h"

#include <cmath>

#include "report/period.h"
#include "report/stats.h"

const char* const MealGroupName[MealGroups] = {"Fasting (before breakfast)",
                                               "Before lunch or dinner",
                                               "After meals",
                                               "Bedtime",
                                               "Night",
                                               "Other"};

// The chosen target's in-range edges in the report's units.
TargetBand TargetLimits(const ReportData& data)
{
    const RepTarget& t = data.target;
    if (data.mmol)
        return {t.tenths.low / 10.0, t.tenths.high / 10.0};
    return {double(t.mg.low), double(t.mg.high)};
}

// The target's one rule (RepRange): below its in-range range, in it, above.
int TargetSide(const Reading& r, const ReportData& data)
{
    int range = RepRange(r, data.target);
    // Ranges 0 and 1 are both below the target, 2 is in it, and anything higher is above.
    return range < 2 ? -1 : range == 2 ? 0 : 1;
}

int MealGroupOf(int event)
{
    switch (event) {
    case 1: // Fasting
    case 2: // Pre Breakfast
        return MealFasting;
    case 4: // Pre Noon Meal
    case 6: // Pre Dinner
        return MealBefore;
    case 3: // After Breakfast
    case 5: // After Noon Meal
    case 7: // After Dinner
        return MealAfter;
    case 9: return MealBedtime;
    case 10: // During Night
        return MealNight;
    // Takes 8 as well as 0 and whatever lies outside the cases above.
    default: return MealOther;
    }
}

// The meal's index, 0 to 2 for breakfast, noon and dinner, or -1 for an event that belongs to no
// pair. Fasting counts as before breakfast.
int MealOf(int event, bool* after)
{
    *after = event == 3 || event == 5 || event == 7;
    switch (event) {
    case 1:
    case 2:
    case 3: return 0;
    case 4:
    case 5: return 1;
    case 6:
    case 7: return 2;
    default: return -1;
    }
}

namespace {

// The values are kept, not just summed, because the deviation needs a second pass once the mean is
// known.
struct Acc {
    std::vector<double> v;
};

void Finish(const Acc& a, RepGroupFig* g)
{
    int n = int(a.v.size());
    g->withValue = n;
    if (n == 0)
        return;
    double sum = 0;
    for (double x : a.v)
        sum += x;
    g->mean = sum / n;
    double sq = 0;
    for (double x : a.v)
        sq += (x - g->mean) * (x - g->mean);
    // The sample deviation, dividing by n - 1: 100, 120 and 140 have mean 120 and squares adding
    // up to 800, so sd is 20. A single value gives 0 instead of a division by zero.
    g->sd = n > 1 ? std::sqrt(sq / (n - 1)) : 0;
}

} // namespace

RepMeals MealFigures(const ReportData& data)
{
    RepMeals m;
    // One profile meter is enough to group by event; the readings of the other meters then all go
    // to MealOther. Without one, the groups are the time slots.
    for (const RepMeter& mt : data.meters)
        m.byEvent = m.byEvent || mt.profile;
    int n = m.byEvent ? int(MealGroups) : int(RepSlots);
    m.groups.resize(size_t(n));
    std::vector<Acc> acc(m.groups.size());
    for (int k = 0; k < n; ++k)
        m.groups[size_t(k)].name = m.byEvent ? MealGroupName[k] : RepSlotName[k];
    if (!m.byEvent)
        for (RepGroupFig& g : m.groups) {
            int k = int(&g - m.groups.data());
            g.name[0] = char(g.name[0] - 'a' + 'A');
            g.name += " " + std::to_string(RepSlotStart[k]) + "-" +
                      std::to_string(RepSlotStart[k + 1]) + " h";
        }

    // the latest unpaired before-meal reading of each meal: its record
    const RepRec* before[3] = {};
    double riseSum[3] = {};
    // The pairing relies on the records being oldest first, so that before[] holds an earlier
    // reading than the one at hand.
    for (const RepRec& rr : data.recs) {
        const Reading& r = rr.rec;
        if (!RepIsReading(r))
            continue;
        bool profile = m.byEvent && data.meters[size_t(rr.meter)].profile;
        int g = !m.byEvent ? RepSlotOf(rr.at.h) : profile ? MealGroupOf(r.event) : MealOther;
        RepGroupFig& fig = m.groups[size_t(g)];
        ++fig.readings;
        int side = TargetSide(r, data);
        (side < 0 ? fig.below : side > 0 ? fig.above : fig.in) += 1;
        // An RdHigh reading is counted in the group but gives no value, so withValue can be less
        // than readings.
        if (r.kind != RdHigh)
            acc[size_t(g)].v.push_back(RepValue(r, data.mmol));
        if (!profile || r.kind == RdHigh)
            continue;
        bool after;
        int meal = MealOf(r.event, &after);
        if (meal < 0)
            continue;
        if (!after) {
            // A later reading before the same meal replaces the earlier one, even one from another
            // meter.
            before[meal] = &rr;
            continue;
        }
        const RepRec* b = before[meal];
        // A reading that fails to match leaves before[] as it is: after one at 30 minutes is
        // passed over, one at 90 minutes can still make the pair.
        if (!b || b->meter != rr.meter || RepDay(*b) != RepDay(rr))
            continue;
        // Whole minutes, rounded down: 59 min 59 s is refused, 180 min 59 s still accepted.
        int64_t mins = (WallSeconds(rr.at) - WallSeconds(b->at)) / 60;
        if (mins < 60 || mins > 180)
            continue;
        riseSum[meal] += RepValue(r, data.mmol) - RepValue(b->rec, data.mmol);
        ++m.meal[meal].pairs;
        // Each before-meal reading is used for one pair at most.
        before[meal] = nullptr;
    }
    for (int k = 0; k < n; ++k)
        Finish(acc[size_t(k)], &m.groups[size_t(k)]);
    double all = 0;
    for (int k = 0; k < 3; ++k) {
        if (m.meal[k].pairs)
            m.meal[k].meanRise = riseSum[k] / m.meal[k].pairs;
        m.all.pairs += m.meal[k].pairs;
        // The overall mean weighs each pair alike: a sum of 60 over 2 pairs and 90 over 1 give 150
        // / 3 = 50, not the 60 that averaging the two means would give.
        all += riseSum[k];
    }
    if (m.all.pairs)
        m.all.meanRise = all / m.all.pairs;
    return m;
}
