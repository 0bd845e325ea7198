// The meal context: a table of the groups (a Profile's events, else the
// slots of the day) against the target, and the before-and-after pairs.
#include "report/meals.h"
#include "report/pdf_clinic.h"
#include "report/stats.h"

namespace {

std::string Count(int n, int of)
{
    // Keeps an empty group from dividing by zero below.
    if (of == 0)
        return "-";
    // Rounds half up in whole numbers: 1 of 8 gives 208 / 16 = 13. Each share is rounded alone, so
    // three groups of 1 in 3 show 33% each and add up to 99.
    return std::to_string(n) + " (" + std::to_string((200 * n + of) / (2 * of)) + "%)";
}

std::string Rise(double v, bool mmol)
{
    // The sign is chosen from the rounded text, not from v, so a tiny rise that shows as "0.0"
    // gets no plus.
    std::string t = RepValueText(v, mmol);
    return t[0] == '-' || t == "0" || t == "0.0" ? t : "+" + t;
}

} // namespace

void PdfMeals(PdfFlow* f)
{
    const ReportData& d = *f->data;
    const bool mm = d.mmol;
    RepMeals m = MealFigures(d);
    TargetBand t = TargetLimits(d);
    FlowHeading(f, "Meal context", 80);
    std::string target = "Target " + RepValueText(t.low, mm) + "-" + RepValueText(t.high, mm) +
                         " " + PdfUnits(mm) + ". ";
    FlowLine(f, PdfSmall,
             target + (m.byEvent ? "The readings by the event the Profile recorded with them."
                                 : "The meter records no events: the readings by the slot of "
                                   "the day."),
             PdfGrey);
    FlowGap(f, 4);
    std::vector<FlowCol> cols = {{0, PdfLeft},    {170, PdfRight}, {225, PdfRight}, {270, PdfRight},
                                 {345, PdfRight}, {420, PdfRight}, {500, PdfRight}};
    std::vector<FlowRow> rows;
    for (const RepGroupFig& g : m.groups) {
        FlowRow r;
        // The mean needs one value and the SD two, while the shares are of all g.readings; a row
        // can show shares beside a dash for the mean.
        bool v = g.withValue > 0;
        r.cells = {g.name,
                   std::to_string(g.readings),
                   v ? RepValueText(g.mean, mm) : "-",
                   g.withValue > 1 ? RepValueText(g.sd, mm) : "-",
                   Count(g.below, g.readings),
                   Count(g.in, g.readings),
                   Count(g.above, g.readings)};
        r.rgb = {PdfBlack,        PdfBlack,        PdfBlack,       PdfBlack,
                 PdfRange[1].ink, PdfRange[2].ink, PdfRange[3].ink};
        rows.push_back(r);
    }
    FlowTable(
        f, cols,
        {m.byEvent ? "Group" : "Slot", "Readings", "Mean", "SD", "Below", "In target", "Above"},
        rows);
    FlowGap(f, 6);
    if (!m.byEvent) {
        FlowLine(f, PdfSmall, "Before-and-after pairs need a meter that records meal events.",
                 PdfGrey);
        return;
    }
    FlowLine(f, PdfBodyBold, "Before and after meals");
    FlowLine(f, PdfSmall,
             "A pair: an after-meal reading and the latest before-meal reading of the same meal, "
             "the same day, 1 to 3 hours before it.",
             PdfGrey);
    static const char* const meal[3] = {"Breakfast", "Lunch", "Dinner"};
    std::vector<FlowRow> pairs;
    // The fourth round is the total: k = 3 lies past the end of meal, so both lookups test k
    // first.
    for (int k = 0; k < 4; ++k) {
        const RepPairFig& p = k < 3 ? m.meal[k] : m.all;
        pairs.push_back({{k < 3 ? meal[k] : "All meals", std::to_string(p.pairs),
                          p.pairs ? Rise(p.meanRise, mm) + " " + PdfUnits(mm) : "-"},
                         {}});
    }
    FlowTable(f, {{0, PdfLeft}, {170, PdfRight}, {270, PdfRight}}, {"Meal", "Pairs", "Mean rise"},
              pairs);
}
