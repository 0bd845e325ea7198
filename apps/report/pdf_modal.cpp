// The modal day: every reading of the period at its time of day over the
// shaded target band, HIGH as a mark on the top edge, and the median and
// 25-75 % band of each two-hour slot that has enough readings.
#include <cstdio>

#include "report/pdf_draw.h"
#include "report/stats.h"

namespace {

// Draws the chart of one day into the rectangle the caller gives. Plot turns hours and values into
// page points for the axes, bands, readings and marks. The order of drawing is the layering:
// target band, grid, slot bands, readings, HIGH marks, medians on top. The legend comes last,
// since it uses the counts and flags gathered on the way to leave out what was not drawn.
struct Plot {
    // Cairo's y grows downwards, so y0 is the upper edge and y1 the lower one, where the value 0
    // sits.
    double x0, y0, x1, y1; // the plotting area
    double top;            // the value at its top edge
    double X(double hours) const { return x0 + (x1 - x0) * hours / 24; }
    double Y(double v) const
    {
        // Values are held between 0 and top, so nothing leaves the plot: with top at 400, 200
        // lands at half height and 450 on the upper edge.
        if (v > top)
            v = top;
        return y1 - (y1 - y0) * (v < 0 ? 0 : v) / top;
    }
};

void Axes(PdfCtx* c, const Plot& p, bool mmol, double tick)
{
    cairo_t* cr = c->cr;
    cairo_set_line_width(cr, 0.4);
    // The small slack keeps the line at p.top should the summed ticks land a hair above it.
    for (double v = 0; v <= p.top + 1e-9; v += tick) {
        PdfSetRgb(c, PdfLightGrey);
        cairo_move_to(cr, p.x0, p.Y(v));
        cairo_line_to(cr, p.x1, p.Y(v));
        cairo_stroke(cr);
        PdfSetRgb(c, PdfGrey);
        PdfShow(c, PdfSmall, RepValueText(v, false), p.x0 - 4, p.Y(v) - c->lineH[PdfSmall] / 2,
                PdfRight);
    }
    for (int hr = 0; hr <= 24; hr += 3) {
        PdfSetRgb(c, PdfLightGrey);
        cairo_move_to(cr, p.X(hr), p.y0);
        cairo_line_to(cr, p.X(hr), p.y1);
        cairo_stroke(cr);
        char label[8];
        snprintf(label, sizeof label, "%02d:00", hr);
        PdfSetRgb(c, PdfGrey);
        PdfShow(c, PdfSmall, label, p.X(hr), p.y1 + 3, PdfCentre);
    }
    PdfSetRgb(c, PdfGrey);
    cairo_set_line_width(cr, 0.75);
    cairo_rectangle(cr, p.x0, p.y0, p.x1 - p.x0, p.y1 - p.y0);
    cairo_stroke(cr);
    PdfShow(c, PdfSmall, PdfUnits(mmol), p.x0 - 4, p.y0 - 1.5 * c->lineH[PdfSmall] - 2, PdfRight);
}

void HighMark(cairo_t* cr, double x, double y)
{
    // Only adds a closed triangle to the current path. The caller sets the colour and fills, so
    // many marks can share one fill.
    cairo_move_to(cr, x, y - 1);
    cairo_line_to(cr, x - 2.2, y + 3);
    cairo_line_to(cr, x + 2.2, y + 3);
    cairo_close_path(cr);
}

// The legend's swatch and word, advancing x.
void Key(PdfCtx* c, double* x, double y, const char* word)
{
    // Leaves the colour black, so a caller sets its own colour and draws the swatch before each
    // call. The word starts 12 points in, clear of a swatch 10 wide.
    PdfSetRgb(c, PdfBlack);
    *x += PdfShow(c, PdfSmall, word, *x + 12, y) + 26;
}

} // namespace

void PdfModalDay(PdfCtx* c, const ReportData& data, double x, double y, double w, double h)
{
    cairo_t* cr = c->cr;
    const bool mm = data.mmol;
    double max = data.stats.any ? data.stats.max : 0;
    // The scale has two fixed heights per unit, so charts compare easily: a maximum of 390 mg/dL
    // keeps the top at 400, one of 410 moves it to 600. Without any value max is 0 and the lower
    // scale is used.
    bool tall = mm ? max > 22 : max > 400;
    Plot p;
    p.x0 = x + 30;
    p.x1 = x + w;
    p.y0 = y + 1.5 * c->lineH[PdfSmall] + 4;
    p.y1 = y + h - 3 * c->lineH[PdfSmall] - 14; // the hours, the legend, the slots left bare
    p.top = mm ? (tall ? 34 : 22) : (tall ? 600 : 400);
    double tick = mm ? 2 : (tall ? 100 : 50);

    // the target's in-range band
    const RepEdges& e = mm ? data.target.tenths : data.target.mg;
    // The mmol/L edges are held in tenths: 39 becomes 3.9.
    double lo = mm ? e.low / 10.0 : e.low, hi = mm ? e.high / 10.0 : e.high;
    cairo_set_source_rgb(cr, 0.88, 0.96, 0.88);
    // The rectangle starts at the high edge, which has the smaller y. It is filled before Axes
    // runs, so that the grid lines stay visible over it.
    cairo_rectangle(cr, p.x0, p.Y(hi), p.x1 - p.x0, p.Y(lo) - p.Y(hi));
    cairo_fill(cr);
    Axes(c, p, mm, tick);

    // the slots' 10-90 % and 25-75 % bands under the readings, their
    // medians over them
    const double slotW = (p.x1 - p.x0) / 12;
    int banded = 0, wide = 0;
    cairo_set_source_rgba(cr, 0.20, 0.35, 0.75, 0.10);
    for (int k = 0; k < 12; ++k) {
        const RepBand& b = data.bands[k];
        // A slot with too few readings is passed over; the count of the others decides the legend
        // entry and the note at the end.
        if (b.n < RepWideBandMin)
            continue;
        ++wide;
        cairo_rectangle(cr, p.x0 + k * slotW + 1.5, p.Y(b.p90), slotW - 3, p.Y(b.p10) - p.Y(b.p90));
    }
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 0.20, 0.35, 0.75, 0.22);
    for (int k = 0; k < 12; ++k) {
        const RepBand& b = data.bands[k];
        if (b.n < RepBandMin)
            continue;
        ++banded;
        // Lies over the wider band in the same blue, so the translucent fills add up and the
        // middle half looks darker. The 1.5 points left free on each side part neighbouring slots.
        cairo_rectangle(cr, p.x0 + k * slotW + 1.5, p.Y(b.p75), slotW - 3, p.Y(b.p25) - p.Y(b.p75));
    }
    cairo_fill(cr);

    // one path of all the points, filled once
    cairo_set_source_rgba(cr, 0.10, 0.18, 0.45, 0.75);
    for (const RepRec& r : data.recs) {
        // Only glucose records with a number have a height to plot; HIGH records get their marks
        // in the next loop.
        if (r.rec.kind != RdGlucose || !r.rec.hasValue)
            continue;
        double px = p.X(r.at.h + r.at.mi / 60.0 + r.at.s / 3600.0);
        double py = p.Y(RepValue(r.rec, mm));
        // Without a new sub-path cairo_arc would join each circle to the one before with a line.
        cairo_new_sub_path(cr);
        cairo_arc(cr, px, py, 1.3, 0, 6.283185307179586);
    }
    cairo_fill(cr);
    // HIGH takes the colour of the topmost range, or of the one below it when the target does not
    // have range 4.
    const PdfRgb highRgb = PdfRange[RepHasRange(data.target, 4) ? 4 : 3].ink;
    PdfSetRgb(c, highRgb);
    bool anyHigh = false, anyValue = false;
    for (const RepRec& r : data.recs) {
        anyValue = anyValue || (r.rec.kind == RdGlucose && r.rec.hasValue);
        if (r.rec.kind == RdHigh) {
            anyHigh = true;
            HighMark(cr, p.X(r.at.h + r.at.mi / 60.0 + r.at.s / 3600.0), p.y0);
        }
    }
    cairo_fill(cr);

    cairo_set_source_rgb(cr, 0.05, 0.10, 0.35);
    cairo_set_line_width(cr, 2);
    for (int k = 0; k < 12; ++k) {
        const RepBand& b = data.bands[k];
        if (b.n < RepBandMin)
            continue;
        cairo_move_to(cr, p.x0 + k * slotW + 1.5, p.Y(b.median));
        cairo_line_to(cr, p.x0 + (k + 1) * slotW - 1.5, p.Y(b.median));
    }
    cairo_stroke(cr);

    // the legend under the hours: only what is drawn
    double ly = p.y1 + c->lineH[PdfSmall] + 8, lx = p.x0;
    double my = ly + c->lineH[PdfSmall] / 2;
    if (anyValue) {
        cairo_set_source_rgba(cr, 0.10, 0.18, 0.45, 0.75);
        cairo_arc(cr, lx + 5, my, 1.6, 0, 6.283185307179586);
        cairo_fill(cr);
        Key(c, &lx, ly, "reading");
    }
    if (anyHigh) {
        PdfSetRgb(c, highRgb);
        // The triangle reaches from 1 above its y to 3 below, so my - 1 centres it on the line of
        // the swatches.
        HighMark(cr, lx + 5, my - 1);
        cairo_fill(cr);
        Key(c, &lx, ly, "HIGH (top edge)");
    }
    if (banded) {
        cairo_set_source_rgb(cr, 0.05, 0.10, 0.35);
        cairo_set_line_width(cr, 2);
        cairo_move_to(cr, lx, my);
        cairo_line_to(cr, lx + 10, my);
        cairo_stroke(cr);
        Key(c, &lx, ly, "median");
        cairo_set_source_rgba(cr, 0.20, 0.35, 0.75, 0.22);
        cairo_rectangle(cr, lx, my - 4, 10, 8);
        cairo_fill(cr);
        Key(c, &lx, ly, "25-75 %");
    }
    if (wide) {
        cairo_set_source_rgba(cr, 0.20, 0.35, 0.75, 0.10);
        cairo_rectangle(cr, lx, my - 4, 10, 8);
        cairo_fill(cr);
        Key(c, &lx, ly, "10-90 %");
    }
    cairo_set_source_rgb(cr, 0.88, 0.96, 0.88);
    cairo_rectangle(cr, lx, my - 4, 10, 8);
    cairo_fill(cr);
    std::string band = "in range " + RepRangeLabel(data.target, 2, mm) + " " + PdfUnits(mm);
    Key(c, &lx, ly, band.c_str());
    // the slots without a band said, not left to be guessed
    std::string few;
    // One note at most. The 10-90 % band is mentioned only once all 12 slots have their median;
    // with 9 banded slots the text speaks of 3 of 12.
    if (banded < 12) {
        char t[96];
        snprintf(t, sizeof t, "too few readings for a band in %d of 12 slots", 12 - banded);
        few = t;
    } else if (wide < 12) {
        char t[96];
        snprintf(t, sizeof t, "too few readings for a 10-90 %% band in %d of 12 slots", 12 - wide);
        few = t;
    }
    if (!few.empty()) {
        PdfSetRgb(c, PdfGrey);
        PdfShow(c, PdfSmall, few, p.x0, ly + c->lineH[PdfSmall] + 2);
    }
}
