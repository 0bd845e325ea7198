// Page 1: who and when, the statistics beside the stacked bar of the five
// ranges, the coverage, and the modal day below them.
#include <cstdarg>
#include <cstdio>

#include "report/pdf_draw.h"
#include "report/stats.h"

namespace {

// Lays out the first page from top to bottom along one running y. Each block draws from the y it
// is given and hands back the y below itself, Meters through a pointer and the larger blocks as
// their result. Statistics and Ranges start at the same height side by side, and the page goes on
// below the longer one. The modal day gets the height that remains. Cairo keeps its colour between
// calls, so the code sets it again before a text or shape that needs another.
const double Margin = 40;

// Declared apart from the definition to carry the attribute, which lets the compiler check the
// arguments against the format as it does for printf. A std::string must therefore be passed with
// c_str().
std::string Fmt(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Fmt(const char* format, ...)
{
    char text[256];
    va_list ap;
    va_start(ap, format);
    // Never writes past the buffer: a text longer than 255 characters is cut.
    vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    return text;
}

void Rule(PdfCtx* c, double y)
{
    PdfSetRgb(c, PdfLightGrey);
    cairo_set_line_width(c->cr, 0.75);
    cairo_move_to(c->cr, Margin, y);
    cairo_line_to(c->cr, c->w - Margin, y);
    cairo_stroke(c->cr);
}

// The meters in one line, wrapped to the page when there are many.
void Meters(PdfCtx* c, const ReportData& data, double y, double* bottom)
{
    std::string text = data.meters.size() == 1 ? "Meter: " : "Meters: ";
    for (size_t i = 0; i < data.meters.size(); ++i) {
        const RepMeter& m = data.meters[i];
        text += (i ? ", " : "") + m.serial + (m.profile ? " (Profile)" : " (One Touch II)");
    }
    PangoLayout* l = c->lay[PdfBody];
    // Pango counts in units of 1/PANGO_SCALE point, so the width is multiplied here and the height
    // divided at the end.
    pango_layout_set_width(l, int((c->w - 2 * Margin) * PANGO_SCALE));
    pango_layout_set_text(l, text.data(), int(text.size()));
    PdfSetRgb(c, PdfBlack);
    cairo_move_to(c->cr, Margin, y);
    pango_cairo_show_layout(c->cr, l);
    int w, h;
    pango_layout_get_size(l, &w, &h);
    // The layout belongs to the context and outlives this call. Taking the width off again keeps
    // later lines set with it from wrapping.
    pango_layout_set_width(l, -1);
    *bottom = y + double(h) / PANGO_SCALE;
}

// A row of the statistics: label left, figure right-aligned in its column.
void StatRow(PdfCtx* c, double y, const std::string& label, const std::string& value,
             const std::string& unit)
{
    // The figures end 200 points from the margin whatever their length, and the units start 4
    // points after, so both stay in line from row to row.
    const double valueRight = Margin + 200;
    PdfSetRgb(c, PdfBlack);
    PdfShow(c, PdfBody, label, Margin, y);
    PdfShow(c, PdfBodyBold, value, valueRight, y, PdfRight);
    if (!unit.empty())
        PdfShow(c, PdfBody, unit, valueRight + 4, y);
}

double Statistics(PdfCtx* c, const ReportData& data, double y)
{
    const RepStats& s = data.stats;
    const bool mm = data.mmol;
    const std::string u = PdfUnits(mm);
    // StatRow does not move y; each call is followed by a step of this height.
    const double row = c->lineH[PdfBody] + 3;
    PdfSetRgb(c, PdfBlack);
    PdfShow(c, PdfHead, "Statistics", Margin, y);
    y += c->lineH[PdfHead] + 4;
    StatRow(c, y, "Readings", Fmt("%d", s.readings), "");
    y += row;
    StatRow(c, y, "of them HIGH", Fmt("%d", s.high), "");
    y += row;
    StatRow(c, y, "Left out: check-solution", Fmt("%d", s.checkSol), "");
    y += row;
    StatRow(c, y, "Left out: check-strip", Fmt("%d", s.checkStrip), "");
    y += row;
    StatRow(c, y, "Left out: meter error", Fmt("%d", s.meterErr), "");
    y += row;
    // the history's flags: in no figure, listed in the logbook
    std::string aside = RepSetAsideText(data.setAside);
    if (!aside.empty()) {
        // kept left of the ranges' column: the list under its count when long
        PdfSetRgb(c, PdfBlack);
        size_t colon = aside.find(": ");
        // The limit of 280 stops short of the ranges' column, which starts at 290. A longer text
        // is split at its first colon: "Flags: a, b" becomes "Flags:" with "a, b" on the next
        // line. A text without a colon stays whole.
        if (PdfWidth(c, PdfSmall, aside) > 280 && colon != std::string::npos) {
            PdfShow(c, PdfSmall, aside.substr(0, colon + 1), Margin, y);
            y += c->lineH[PdfSmall];
            aside.erase(0, colon + 2);
        }
        PdfShow(c, PdfSmall, aside, Margin, y);
        y += c->lineH[PdfSmall] + 3;
    }
    y += 4;
    // with no value to reckon from, the figures are a dash, never a zero
    auto v = [&](double x) { return s.any ? RepValueText(x, mm) : std::string("-"); };
    StatRow(c, y, "Mean", v(s.mean), u);
    y += row;
    StatRow(c, y, "SD", v(s.sd), u);
    y += row;
    StatRow(c, y, "CV", s.any ? Fmt("%d", s.cv) : "-", "%");
    y += row;
    StatRow(c, y, "Median", v(s.median), u);
    y += row;
    StatRow(c, y, "Min", v(s.min), u);
    y += row;
    StatRow(c, y, "Max", v(s.max), u);
    y += row + 4;
    PdfSetRgb(c, PdfBlack);
    // Both cases write one bold line here and one small line below, so what follows keeps its
    // place either way.
    if (s.a1cEnough)
        PdfShow(c, PdfBodyBold,
                "Estimated A1C " + RepA1cText(s.a1c) + " % (from meter readings, ADAG)", Margin, y);
    else
        PdfShow(c, PdfBodyBold, "Estimated A1C: too few readings for an estimate", Margin, y);
    y += row;
    PdfSetRgb(c, PdfGrey);
    PdfShow(c, PdfSmall,
            s.a1cEnough ? "Readings taken at chosen times: a guide, not a laboratory A1C"
                        : "An estimate needs 14 days with readings and 2 readings a day",
            Margin, y);
    y += c->lineH[PdfSmall] + 1;
    PdfShow(c, PdfSmall, "HIGH readings are counted but not in the mean and SD", Margin, y);
    y += c->lineH[PdfSmall] + 6;
    // the risk indices, each with its own band, never combined
    StatRow(c, y, "Low BG index (LBGI)", s.readings ? RepIndexText(s.lbgi) : "-",
            s.readings ? std::string(RepLbgiBand(s.lbgi)) + " risk" : "");
    // Both indices ask for s.readings, not s.any as the mean does, so a period with nothing but
    // HIGH readings still gets them while its mean is a dash.
    y += row;
    StatRow(c, y, "High BG index (HBGI)", s.readings ? RepIndexText(s.hbgi) : "-",
            s.readings ? std::string(RepHbgiBand(s.hbgi)) + " risk" : "");
    y += row;
    PdfSetRgb(c, PdfGrey);
    PdfShow(c, PdfSmall, "Kovatchev et al. 1998; HIGH counted as 600 mg/dL", Margin, y);
    return y + c->lineH[PdfSmall];
}

// The stacked bar of the target's ranges, lowest at the bottom, each
// range's share and label in a row of its own beside it.
double Ranges(PdfCtx* c, const ReportData& data, double y)
{
    const RepStats& s = data.stats;
    const RepTarget& t = data.target;
    const bool mm = data.mmol;
    const double x = Margin + 290, barW = 34, barH = 170;
    PdfSetRgb(c, PdfBlack);
    PdfShow(c, PdfHead, "Readings in the ranges", x, y);
    y += c->lineH[PdfHead] + 2;
    PdfSetRgb(c, PdfGrey);
    PdfShow(c, PdfSmall,
            t.preset == RepCustom
                ? "target: " + RepRangeLabel(t, 2, mm) + " " + PdfUnits(mm) + ", as given"
                : std::string("target: ") + PdfTargetName(t) + " (Battelino et al. 2019)",
            x, y);
    y += c->lineH[PdfSmall] + 4;
    // The bar is divided by the sum of the shares, not by 100, so it fills its frame even when
    // rounding makes them 99 or 101. With a sum of 0 no piece is drawn and the frame stays empty.
    int total = 0;
    for (int share : s.share)
        total += share;
    double bottom = y + barH;
    for (int r = 0; r < RepRanges && total > 0; ++r) {
        // A share of 25 in a sum of 100 gets 42.5 of the 170 points.
        double hgt = barH * s.share[r] / total;
        PdfSetRgb(c, PdfRange[r].fill);
        cairo_rectangle(c->cr, x, bottom - hgt, barW, hgt);
        cairo_fill(c->cr);
        // Moves up by the piece just drawn, so that the next range stands on top of it.
        bottom -= hgt;
    }
    PdfSetRgb(c, PdfGrey);
    cairo_set_line_width(c->cr, 0.5);
    cairo_rectangle(c->cr, x, y, barW, barH);
    cairo_stroke(c->cr);
    // the ranges the target has, in rows; the names after the widest label
    int shown = 0;
    double labelW = 0;
    // A pass before drawing, because the height of a row depends on how many ranges there are and
    // the names' column on the widest label.
    for (int r = 0; r < RepRanges; ++r)
        if (RepHasRange(t, r)) {
            ++shown;
            std::string label = RepRangeLabel(t, r, mm) + " " + PdfUnits(mm);
            double lw = PdfWidth(c, PdfBody, label);
            labelW = lw > labelW ? lw : labelW;
        }
    // The rows share the height of the bar: five ranges get 34 points each, three about 57. The
    // target must have at least one range, as shown is the divisor.
    const double step = barH / shown, labelX = x + barW + 12;
    // Runs from the highest range down, so the rows follow the bar from its top. row grows only
    // for ranges the target has, which leaves no gaps.
    for (int r = RepRanges - 1, row = 0; r >= 0; --r) {
        if (!RepHasRange(t, r))
            continue;
        // Centres the line of text in its row.
        double ry = y + row++ * step + step / 2 - c->lineH[PdfBody] / 2;
        PdfSetRgb(c, PdfRange[r].fill);
        cairo_rectangle(c->cr, labelX, ry + 2, 8, 8);
        cairo_fill(c->cr);
        PdfSetRgb(c, PdfBlack);
        PdfShow(c, PdfBodyBold, Fmt("%d %%", s.share[r]), labelX + 44, ry, PdfRight);
        PdfShow(c, PdfBody, RepRangeLabel(t, r, mm) + " " + PdfUnits(mm), labelX + 52, ry);
        PdfSetRgb(c, PdfGrey);
        PdfShow(c, PdfSmall, PdfRangeName(r), labelX + 52 + labelW + 8, ry + 1);
    }
    y += barH + 8;
    PdfSetRgb(c, PdfGrey);
    PdfShow(c, PdfSmall, "Shares of meter readings, not time in range: the goals", x, y);
    y += c->lineH[PdfSmall];
    PdfShow(c, PdfSmall, "set for sensor data (such as > 70 % in range) do not apply.", x, y);
    y += c->lineH[PdfSmall] + 4;
    PdfSetRgb(c, PdfBlack);
    // y moves on only when the line is drawn, so a target without this range leaves no blank line.
    if (RepHasRange(t, 1)) {
        PdfShow(
            c, PdfBody,
            Fmt("Level 1 lows (%s %s): %d", RepRangeLabel(t, 1, mm).c_str(), PdfUnits(mm), s.low1),
            x, y);
        y += c->lineH[PdfBody] + 3;
    }
    if (RepHasRange(t, 0)) {
        PdfShow(
            c, PdfBody,
            Fmt("Level 2 lows (%s %s): %d", RepRangeLabel(t, 0, mm).c_str(), PdfUnits(mm), s.low2),
            x, y);
        y += c->lineH[PdfBody] + 3;
    }
    return y;
}

double Coverage(PdfCtx* c, const ReportData& data, double y)
{
    PdfSetRgb(c, PdfBlack);
    PdfShow(c, PdfHead, "Coverage", Margin, y);
    y += c->lineH[PdfHead] + 4;
    PdfShow(c, PdfBody,
            Fmt("Days with readings: %d of %d    Readings per day: %s", data.daysWithReadings,
                data.daysInPeriod, RepPerDayText(data.perDay).c_str()),
            Margin, y);
    y += c->lineH[PdfBody] + 5;
    // The slots share the width between the margins equally, whatever hours they span.
    const double colW = (c->w - 2 * Margin) / int(RepSlots);
    for (int k = 0; k < RepSlots; ++k) {
        double x = Margin + k * colW;
        std::string name = RepSlotName[k];
        // Capitals for the start of a label: only a plain a to z is changed, so "night" becomes
        // "Night" and other first characters stay. An empty name is tested for before its first
        // character is read.
        if (!name.empty() && name[0] >= 'a' && name[0] <= 'z')
            name[0] = char(name[0] - 'a' + 'A');
        PdfSetRgb(c, PdfGrey);
        // A slot ends where the next one starts, so RepSlotStart needs one entry more than there
        // are slots.
        PdfShow(c, PdfSmall, Fmt("%s %d-%d h", name.c_str(), RepSlotStart[k], RepSlotStart[k + 1]),
                x, y);
        PdfSetRgb(c, PdfBlack);
        PdfShow(c, PdfBodyBold, Fmt("%d", data.perSlot[k]), x, y + c->lineH[PdfSmall] + 1);
    }
    return y + c->lineH[PdfSmall] + c->lineH[PdfBodyBold] + 1;
}

} // namespace

void PdfSummary(PdfCtx* c, const ReportData& data)
{
    c->page = 1;
    double y = Margin - 4;
    PdfSetRgb(c, PdfBlack);
    PdfShow(c, PdfTitle, data.title.empty() ? "Blood glucose report" : data.title, Margin, y);
    y += c->lineH[PdfTitle] + 4;
    PdfShow(c, PdfBody,
            Fmt("Period: %s to %s (%d days)    Units: %s",
                PdfDate(data.fromY, data.fromMo, data.fromD).c_str(),
                PdfDate(data.toY, data.toMo, data.toD).c_str(), data.daysInPeriod,
                PdfUnits(data.mmol)),
            Margin, y);
    y += c->lineH[PdfBody] + 2;
    // y goes in by value as the start and is overwritten through the pointer with the lower edge,
    // which lies further down when the meters wrap.
    Meters(c, data, y, &y);
    y += 6;
    Rule(c, y);
    y += 10;
    double left = Statistics(c, data, y);
    double right = Ranges(c, data, y);
    // The taller column decides where the rule goes, so neither runs into it.
    y = (left > right ? left : right) + 12;
    Rule(c, y);
    y += 10;
    y = Coverage(c, data, y) + 12;
    Rule(c, y);
    y += 10;
    PdfSetRgb(c, PdfBlack);
    PdfShow(c, PdfHead, "Modal day", Margin, y);
    PdfSetRgb(c, PdfGrey);
    PdfShow(c, PdfSmall,
            Fmt("every reading by its time of day; in each 2-hour slot the median and 25-75 %% "
                "from %d readings, 10-90 %% from %d",
                int(RepBandMin), int(RepWideBandMin)),
            Margin + 80, y + 3);
    y += c->lineH[PdfHead] + 6;
    // The chart takes what is left above the bottom margin, so each line added further up makes it
    // lower: on a page 800 high, a y of 500 leaves it 260.
    PdfModalDay(c, data, Margin, y, c->w - 2 * Margin, c->h - Margin - y);
}
