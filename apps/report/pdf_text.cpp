// The report's text: one pango context with unhinted metrics (the PDF is
// scaled by whoever shows it), a layout per style, and the figures' forms.
#include <cmath>
#include <cstdio>

#include "report/pdf_draw.h"
#include "report/stats.h"

const PdfRgb PdfBlack = {0, 0, 0};
const PdfRgb PdfGrey = {0.42, 0.42, 0.42};
const PdfRgb PdfLightGrey = {0.85, 0.85, 0.85};
// very low dark red, low red, in range green, high yellow, very high (and
// HIGH) orange; the ink a darker shade of the fill, to be read on white
const PdfRangeColour PdfRange[RepRanges] = {
    {{0.55, 0.0, 0.0}, {0.55, 0.0, 0.0}},     {{0.90, 0.20, 0.15}, {0.80, 0.08, 0.08}},
    {{0.25, 0.68, 0.32}, {0.05, 0.45, 0.18}}, {{0.98, 0.80, 0.20}, {0.62, 0.48, 0.0}},
    {{0.92, 0.45, 0.05}, {0.80, 0.36, 0.0}},
};

namespace {

struct StyleDef {
    double size; // points
    bool bold;
};

// Entry s is the font of style number s, because PdfOpen builds c->lay[s] from it. The order has
// to follow the style constants.
const StyleDef Styles[PdfStyles] = {
    {18, true},  {11, true},   {9, false},  {9, true},  {7.5, false},
    {7.5, true}, {7.5, false}, {7.5, true}, {6, false},
};

} // namespace

// Keeps cr without taking a reference, so the caller's cairo context has to outlive the drawing. w
// and h are the page size in the units drawn in.
void PdfOpen(PdfCtx* c, cairo_t* cr, double w, double h)
{
    c->cr = cr;
    c->w = w;
    c->h = h;
    c->pango = pango_cairo_create_context(cr);
    cairo_font_options_t* fo = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(c->pango, fo);
    // Pango keeps its own copy of the options, as a layout does of its font description below, so
    // both can be freed at once.
    cairo_font_options_destroy(fo);
    // exact advances: glyphs rounded to whole units would each need a
    // correction in the PDF's text
    pango_context_set_round_glyph_positions(c->pango, FALSE);
    for (int s = 0; s < PdfStyles; ++s) {
        PangoFontDescription* fd = pango_font_description_new();
        pango_font_description_set_family(fd, "DejaVu Sans");
        pango_font_description_set_weight(fd,
                                          Styles[s].bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        // absolute: points of the page, whatever resolution pango assumes
        pango_font_description_set_absolute_size(fd, Styles[s].size * PANGO_SCALE);
        c->lay[s] = pango_layout_new(c->pango);
        pango_layout_set_font_description(c->lay[s], fd);
        pango_font_description_free(fd);
        // A sample line gives the style's line height. Pango counts in 1/1024 of a unit, so 14336
        // becomes 14.
        pango_layout_set_text(c->lay[s], "Ag", -1);
        int lw, lh;
        pango_layout_get_size(c->lay[s], &lw, &lh);
        c->lineH[s] = double(lh) / PANGO_SCALE;
    }
}

// Frees what PdfOpen made and leaves cr to its owner. The pointers are cleared, so a second call
// does nothing.
void PdfClose(PdfCtx* c)
{
    for (PangoLayout*& l : c->lay) {
        if (l)
            g_object_unref(l);
        l = nullptr;
    }
    if (c->pango)
        g_object_unref(c->pango);
    c->pango = nullptr;
}

// Measures by replacing the text of the shared layout, which is harmless because PdfShow sets its
// own text before drawing.
double PdfWidth(PdfCtx* c, int style, const std::string& text)
{
    pango_layout_set_text(c->lay[style], text.data(), int(text.size()));
    int w, h;
    pango_layout_get_size(c->lay[style], &w, &h);
    return double(w) / PANGO_SCALE;
}

// y is the top of the text, not its baseline, and x is the left edge, right edge or centre
// according to align. A text 30 wide, right-aligned at 240, starts at 210.
double PdfShow(PdfCtx* c, int style, const std::string& text, double x, double y, int align)
{
    PangoLayout* l = c->lay[style];
    pango_layout_set_text(l, text.data(), int(text.size()));
    int w, h;
    pango_layout_get_size(l, &w, &h);
    double width = double(w) / PANGO_SCALE;
    if (align == PdfRight)
        x -= width;
    else if (align == PdfCentre)
        x -= width / 2;
    cairo_move_to(c->cr, x, y);
    pango_cairo_show_layout(c->cr, l);
    return width;
}

void PdfSetRgb(PdfCtx* c, PdfRgb rgb) { cairo_set_source_rgb(c->cr, rgb.r, rgb.g, rgb.b); }

std::string PdfDate(int y, int mo, int d)
{
    char text[16];
    snprintf(text, sizeof text, "%04d-%02d-%02d", y, mo, d);
    return text;
}

const char* PdfRangeName(int range)
{
    static const char* const names[RepRanges] = {"very low", "low", "in range", "high",
                                                 "very high"};
    return names[range];
}

const char* PdfTargetName(const RepTarget& t)
{
    static const char* const names[] = {"standard", "older or high-risk", "type 1 pregnancy",
                                        "given"};
    return names[t.preset];
}

const char* PdfUnits(bool mmol) { return mmol ? "mmol/L" : "mg/dL"; }

double PdfShown(const Reading& r, bool mmol)
{
    double v = RepValue(r, mmol);
    return mmol ? std::round(v * 10) / 10 : std::round(v);
}
