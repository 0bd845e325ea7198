// The lab's A1C beside the estimate: each lab result with the estimate of
// the 30 days before it, and a small chart of the windows' estimates with
// the lab's points.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "dump/fields.h"
#include "report/a1c.h"
#include "report/pdf_clinic.h"

namespace {

// Sets lab A1C results beside estimates worked out from the readings. PdfA1c fetches both lists,
// writes the notes and a table with a row for each lab result, then hands the lists to Chart if
// there are estimates to plot. Both draw through the shared PdfFlow, whose y moves down with each
// line and which may turn to a new page when room is asked for.
const double Margin = 40;

// Rounds before printing so that a half goes up: 6.25 becomes 62.5, then 63, then 6.3 %, where
// %.1f alone would print 6.2.
std::string Pct(double v)
{
    char t[32];
    snprintf(t, sizeof t, "%.1f %%", std::round(v * 10) / 10);
    return t;
}

std::string Day(int64_t day)
{
    int y, m, d;
    CivilFromDays(day, &y, &m, &d);
    return PdfDate(y, m, d);
}

void Chart(PdfFlow* f, const std::vector<RepA1cPoint>& est, const std::vector<RepLabA1c>& lab)
{
    PdfCtx* c = f->c;
    cairo_t* cr = c->cr;
    // Starts as an empty span that the first point replaces; PdfA1c calls this only when est has a
    // point.
    int64_t first = INT64_MAX, last = INT64_MIN;
    double lo = 6, hi = 8;
    for (const RepA1cPoint& p : est) {
        first = std::min(first, p.day);
        last = std::max(last, p.day);
        lo = std::min(lo, p.percent);
        hi = std::max(hi, p.percent);
    }
    // Lab results can lie outside the estimates' days and values, so they widen both axes too.
    for (const RepLabA1c& a : lab) {
        first = std::min(first, a.day);
        last = std::max(last, a.day);
        lo = std::min(lo, A1cPercent(a));
        hi = std::max(hi, A1cPercent(a));
    }
    // Whole percents with at least half a percent to spare: the starting 6 and 8 give 5.5 and 8.5,
    // so an axis from 5 to 9.
    lo = std::floor(lo - 0.5);
    hi = std::ceil(hi + 0.5);
    // With every point on one day X would divide by zero, so the axis is made a day long.
    if (last <= first)
        last = first + 1;
    const double h = 110, x0 = Margin + 30, w = FlowWidth(f) - 30;
    // Must come before y0 is read, because a new page resets f->y.
    FlowRoom(f, h + c->lineH[PdfSmall] + 4);
    double y0 = f->y;
    auto X = [&](int64_t day) { return x0 + w * double(day - first) / double(last - first); };
    auto Y = [&](double v) { return y0 + h - (v - lo) / (hi - lo) * h; };
    PdfSetRgb(c, PdfLightGrey);
    cairo_set_line_width(cr, 0.4);
    for (double v = lo; v <= hi + 1e-9; v += 1) {
        cairo_move_to(cr, x0, Y(v));
        cairo_line_to(cr, x0 + w, Y(v));
    }
    cairo_stroke(cr);
    PdfSetRgb(c, PdfGrey);
    for (double v = lo; v <= hi + 1e-9; v += 1)
        PdfShow(c, PdfSmall, Pct(v), x0 - 3, Y(v) - c->lineH[PdfSmall] / 2, PdfRight);
    PdfShow(c, PdfSmall, Day(first), x0, y0 + h + 2);
    PdfShow(c, PdfSmall, Day(last), x0 + w, y0 + h + 2, PdfRight);
    cairo_set_line_width(cr, 1);
    for (size_t k = 0; k < est.size(); ++k) {
        if (k == 0)
            cairo_move_to(cr, X(est[k].day), Y(est[k].percent));
        else
            cairo_line_to(cr, X(est[k].day), Y(est[k].percent));
    }
    cairo_stroke(cr);
    for (const RepA1cPoint& p : est) {
        // Without a new sub-path cairo_arc would add a line from the last dot, and the fill would
        // cover the area between them.
        cairo_new_sub_path(cr);
        cairo_arc(cr, X(p.day), Y(p.percent), 1.6, 0, 2 * M_PI);
    }
    cairo_fill(cr);
    PdfSetRgb(c, PdfBlack);
    for (const RepLabA1c& a : lab) { // the lab's: diamonds
        double x = X(a.day), y = Y(A1cPercent(a));
        cairo_move_to(cr, x, y - 4);
        cairo_line_to(cr, x + 4, y);
        cairo_line_to(cr, x, y + 4);
        cairo_line_to(cr, x - 4, y);
        cairo_close_path(cr);
    }
    cairo_fill(cr);
    f->y = y0 + h + c->lineH[PdfSmall] + 4;
}

} // namespace

void PdfA1c(PdfFlow* f)
{
    const ReportData& d = *f->data;
    std::vector<RepLabA1c> lab = LabA1cShown(d);
    std::vector<RepA1cPoint> est = A1cEstimates(d);
    FlowHeading(f, "Lab A1C and the estimate", 40);
    FlowLine(f, PdfSmall,
             "The estimate (ADAG): (mean mg/dL + 46.7) / 28.7 of the 30 days up to a day; the "
             "lab's results of the period and the 120 days before it.",
             PdfGrey);
    FlowLine(f, PdfSmall,
             "A window's estimate needs 14 days with readings and 2 readings a day; one with "
             "fewer has none.",
             PdfGrey);
    if (lab.empty()) {
        FlowLine(f, PdfBody, "No lab A1C results (glytab-history a1c add DATE VALUE).", PdfGrey, 8);
    } else {
        std::vector<FlowRow> rows;
        for (const RepLabA1c& a : lab) {
            char value[48];
            if (a.mmolMol)
                snprintf(value, sizeof value, "%g mmol/mol (%s)", a.value,
                         Pct(A1cPercent(a)).c_str());
            else
                snprintf(value, sizeof value, "%s (%.0f mmol/mol)", Pct(a.value).c_str(),
                         std::round(A1cMmolMol(a.value)));
            // Worked out for the lab's own day, not looked up in est. Without enough data the
            // estimate is a dash, but the count of readings still shows.
            RepA1cPoint p = A1cEstimateAt(d, a.day);
            rows.push_back(
                {{Day(a.day), value, p.enough ? Pct(p.percent) : "-", std::to_string(p.readings)},
                 {}});
        }
        FlowTable(f, {{0, PdfLeft}, {80, PdfLeft}, {300, PdfRight}, {380, PdfRight}},
                  {"Lab day", "Lab A1C", "Estimate", "Readings"}, rows);
    }
    if (est.empty())
        return;
    FlowGap(f, 4);
    Chart(f, est, lab);
    FlowLine(f, PdfSmall, "Grey: the estimates; black diamonds: the lab's results.", PdfGrey);
}
