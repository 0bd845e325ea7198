// Day by day: every reading of the period on a time line with the target
// band (one chart up to 31 days, else a strip a week), the weeks' testing
// against the goal, and the treatments' daily means.
#include <cmath>
#include <cstdio>

#include "dump/fields.h"
#include "report/daybyday.h"
#include "report/meals.h"
#include "report/pdf_clinic.h"
#include "report/period.h"
#include "report/stats.h"

namespace {

// Plots readings against time, sums up the testing week by week and tabulates the treatments.
// PdfDays picks the layout by the length of the period: one tall chart followed by the week lines,
// or a low strip under each week's line. Chart does not ask for room itself, so PdfDays reserves
// it first. The charts share one index into the records, which moves only forward, so they have to
// be drawn in date order.
const double Margin = 40, AxisW = 26;

std::string DayText(int64_t day)
{
    int y, m, d;
    CivilFromDays(day, &y, &m, &d);
    return PdfDate(y, m, d);
}

std::string OneDecimal(double v)
{
    char t[32];
    snprintf(t, sizeof t, "%.1f", std::round(v * 10) / 10);
    return t;
}

// The readings of the days first .. first + days - 1 in the box at the
// flow's y, h high; *next: the first record not yet looked at.
void Chart(PdfFlow* f, int64_t first, int days, double h, size_t* next)
{
    PdfCtx* c = f->c;
    const ReportData& d = *f->data;
    const bool mm = d.mmol;
    cairo_t* cr = c->cr;
    double x0 = Margin + AxisW, w = FlowWidth(f) - AxisW, y0 = f->y;
    double top = mm ? 22.0 : 400.0; // the values above are drawn at the top
    // Page y grows downwards, so larger values get a smaller y; values outside 0 to top are held
    // at the edges. In mg/dL with h = 180, 100 lands at y0 + 135 and 450 at y0, the same as 400.
    auto Y = [&](double v) { return y0 + h - (v > top ? top : v < 0 ? 0 : v) / top * h; };
    TargetBand t = TargetLimits(d);
    double lo = t.low, hi = t.high;
    cairo_set_source_rgb(cr, 0.88, 0.95, 0.88);
    cairo_rectangle(cr, x0, Y(hi), w, Y(lo) - Y(hi));
    cairo_fill(cr);
    // midnights, and the axis' values
    PdfSetRgb(c, PdfLightGrey);
    cairo_set_line_width(cr, 0.4);
    // One line more than there are days, so the last day is closed on the right.
    for (int k = 0; k <= days; ++k) {
        cairo_move_to(cr, x0 + w * k / days, y0);
        cairo_line_to(cr, x0 + w * k / days, y0 + h);
    }
    cairo_stroke(cr);
    PdfSetRgb(c, PdfGrey);
    cairo_rectangle(cr, x0, y0, w, h);
    cairo_stroke(cr);
    const double marks[] = {lo, hi, mm ? 16.7 : 300};
    for (double v : marks)
        PdfShow(c, PdfSmall, RepValueText(v, mm), x0 - 3, Y(v) - c->lineH[PdfSmall] / 2, PdfRight);
    // the day labels: every day up to 16, else each Monday
    double ly = y0 + h + 1;
    for (int k = 0; k < days; ++k) {
        int64_t day = first + k;
        // Day 0 is Thursday 1 January 1970, so day 4, a Monday, gives (4 + 3) % 7 = 0. The second
        // % 7 keeps the result from 0 to 6 for days before 1970.
        bool monday = ((day + 3) % 7 + 7) % 7 == 0;
        // The first day is labelled even when it is no Monday, so the axis shows where it begins.
        if (days > 16 && !monday && k != 0)
            continue;
        int yy, mo, dd;
        CivilFromDays(day, &yy, &mo, &dd);
        char lab[16];
        snprintf(lab, sizeof lab, "%d/%d", dd, mo);
        PdfShow(c, PdfSmall, lab, x0 + w * (k + 0.5) / days, ly, PdfCentre);
    }
    // the points, one path a colour
    int64_t start = first * 86400, span = int64_t(days) * 86400;
    std::vector<std::pair<double, double>> pts[3];
    std::vector<double> highs;
    // Goes on where the previous chart stopped, so a run of strips passes through the records
    // once.
    size_t i = *next;
    for (; i < d.recs.size(); ++i) {
        const RepRec& rr = d.recs[i];
        int64_t s = WallSeconds(rr.at) - start;
        // Stopping here relies on the records being oldest first. The record that ends the loop is
        // not consumed and is looked at again by the next chart.
        if (s >= span)
            break;
        // Records before the first day, such as those of a week that got no strip, are passed over
        // here.
        if (s < 0 || !RepIsReading(rr.rec))
            continue;
        // Placed by the second, not by the day: noon on the second of 31 days is 1.5 / 31 of the
        // width.
        double x = x0 + w * double(s) / double(span);
        // HIGH has no figure to plot, so only its time is kept.
        if (rr.rec.kind == RdHigh) {
            highs.push_back(x);
            continue;
        }
        // TargetSide gives -1, 0 or 1, so adding 1 picks the list, in the same order as the inks
        // in rgb.
        pts[TargetSide(rr.rec, d) + 1].push_back({x, Y(RepValue(rr.rec, mm))});
    }
    *next = i;
    const PdfRgb rgb[3] = {PdfRange[1].ink, PdfRange[2].ink, PdfRange[3].ink};
    for (int k = 0; k < 3; ++k) {
        if (pts[k].empty())
            continue;
        for (const auto& p : pts[k]) {
            // Starts each dot apart; otherwise cairo would join it to the last one and fill the
            // space between.
            cairo_new_sub_path(cr);
            cairo_arc(cr, p.first, p.second, 1.4, 0, 2 * M_PI);
        }
        PdfSetRgb(c, rgb[k]);
        cairo_fill(cr);
    }
    for (double x : highs) { // HIGH: a triangle at the top
        cairo_move_to(cr, x, y0 + 1);
        cairo_line_to(cr, x - 2, y0 + 4.5);
        cairo_line_to(cr, x + 2, y0 + 4.5);
        cairo_close_path(cr);
    }
    if (!highs.empty()) {
        PdfSetRgb(c, PdfRange[3].ink);
        cairo_fill(cr);
    }
    f->y = ly + c->lineH[PdfSmall] + 2;
}

std::string WeekLine(const RepWeek& wk, int goal)
{
    char t[200];
    // wk.days must not be 0, as it divides the readings: 45 over 7 days is shown as 6.4 a day. The
    // week's last day is first + days - 1, since first counts too.
    snprintf(t, sizeof t, "%s to %s: %d reading%s, %s a day; %d of %d days with %d or more",
             DayText(wk.first).c_str(), DayText(wk.first + wk.days - 1).c_str(), wk.readings,
             wk.readings == 1 ? "" : "s", OneDecimal(double(wk.readings) / wk.days).c_str(),
             wk.daysAtGoal, wk.days, goal);
    return t;
}

} // namespace

void PdfDays(PdfFlow* f)
{
    const ReportData& d = *f->data;
    PdfCtx* c = f->c;
    int64_t from, to;
    RepDayByDayDays(d, &from, &to);
    // Both ends count: the 1st to the 31st is 31 days, which still gets the single chart.
    int days = int(to - from + 1);
    std::vector<RepWeek> weeks = WeekFigures(d);
    size_t next = 0;
    double labelH = c->lineH[PdfSmall] + 2;
    FlowHeading(f, "Day by day", 40);
    char goal[160];
    snprintf(goal, sizeof goal,
             "Every reading on its day, the target band shaded; the testing goal: %d readings a "
             "day.",
             d.testsPerDay);
    FlowLine(f, PdfSmall, goal, PdfGrey);
    FlowGap(f, 4);
    if (days <= 31) {
        double h = 180;
        FlowRoom(f, h + labelH);
        Chart(f, from, days, h, &next);
        FlowGap(f, 4);
        for (const RepWeek& wk : weeks)
            FlowLine(f, PdfSmall, WeekLine(wk, d.testsPerDay));
    } else {
        double h = 58;
        for (const RepWeek& wk : weeks) {
            if (wk.readings == 0) { // a week without readings: its line, no strip
                FlowLine(f, PdfSmall, WeekLine(wk, d.testsPerDay), PdfGrey);
                continue;
            }
            // Asks for the line and its strip together, so a page break cannot part them.
            FlowRoom(f, c->lineH[PdfSmall] + h + labelH + 6);
            FlowLine(f, PdfSmall, WeekLine(wk, d.testsPerDay));
            // A strip spans seven days whatever wk.days is, so a day is equally wide on each.
            Chart(f, wk.first, 7, h, &next);
            f->y += 6;
        }
    }
    std::vector<RepDose> doses = DoseFigures(d);
    FlowGap(f, 6);
    FlowRoom(f, 3 * c->lineH[PdfSmall]);
    FlowLine(f, PdfBodyBold, "Treatments");
    if (doses.empty()) {
        FlowLine(f, PdfBody, "No insulin or carbohydrates recorded.", PdfGrey, 8);
        return;
    }
    std::vector<FlowRow> rows;
    for (const RepDose& r : doses) {
        const char* unit = r.grams ? " g" : " U";
        // The mean divides by the days with a record, not by the period: 90 U recorded on 4 days
        // is 22.5 U a day, even in a period of 14 days.
        rows.push_back(
            {{r.grams ? "Carbohydrates" : "Insulin " + r.name, OneDecimal(r.total) + unit,
              std::to_string(r.days), OneDecimal(r.total / r.days) + unit},
             {}});
    }
    FlowTable(f, {{0, PdfLeft}, {200, PdfRight}, {270, PdfRight}, {370, PdfRight}},
              {"", "Total", "Days", "Mean a day"}, rows);
    FlowLine(f, PdfSmall, "The mean a day over the days that have it recorded.", PdfGrey);
}
