// The report's text: one pango context with unhinted metrics (the PDF is
// scaled by whoever shows it), a layout per style, and the figures' forms.
#include <cmath>
#include <cstdio>

#include "report/pdf_draw.h"
#include "report/stats.h"

const PdfRgb PdfBlack = {0, 0, 0};
const PdfRgb PdfGrey = {0.42, 0.42, 0.42};
const PdfRgb PdfLightGrey = {0.85, 0.85, 0.85};
const PdfRgb PdfLowRgb = {0.80, 0.08, 0.08};
const PdfRgb PdfInRgb = {0.05, 0.45, 0.18};
const PdfRgb PdfHighRgb = {0.82, 0.42, 0.0};
const PdfRgb PdfRangeRgb[RepRanges] = {{0.55, 0.0, 0.0},
                                       {0.90, 0.20, 0.15},
                                       {0.25, 0.68, 0.32},
                                       {0.98, 0.76, 0.22},
                                       {0.90, 0.45, 0.05}};

namespace {

struct StyleDef {
    double size; // points
    bool bold;
};

const StyleDef Styles[PdfStyles] = {
    {18, true},  {11, true},   {9, false},  {9, true},  {7.5, false},
    {7.5, true}, {7.5, false}, {7.5, true}, {6, false},
};

} // namespace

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
        pango_layout_set_text(c->lay[s], "Ag", -1);
        int lw, lh;
        pango_layout_get_size(c->lay[s], &lw, &lh);
        c->lineH[s] = double(lh) / PANGO_SCALE;
    }
}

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

double PdfWidth(PdfCtx* c, int style, const std::string& text)
{
    pango_layout_set_text(c->lay[style], text.data(), int(text.size()));
    int w, h;
    pango_layout_get_size(c->lay[style], &w, &h);
    return double(w) / PANGO_SCALE;
}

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

const char* PdfRangeLabel(int range, bool mmol)
{
    static const char* const mg[RepRanges] = {"< 54", "54-69", "70-180", "181-250", "> 250"};
    static const char* const mm[RepRanges] = {"< 3.0", "3.0-3.8", "3.9-10.0", "10.1-13.9",
                                              "> 13.9"};
    return mmol ? mm[range] : mg[range];
}

const char* PdfUnits(bool mmol) { return mmol ? "mmol/L" : "mg/dL"; }

double PdfShown(const Reading& r, bool mmol)
{
    double v = RepValue(r, mmol);
    return mmol ? std::round(v * 10) / 10 : std::round(v);
}

bool PdfLow(double shown, bool mmol) { return mmol ? shown < 3.9 - 1e-9 : shown < 70; }
bool PdfHigh(double shown, bool mmol) { return mmol ? shown > 10.0 + 1e-9 : shown > 180; }
