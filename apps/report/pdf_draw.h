// The report's drawing in parts: one cairo context on the PDF surface, a
// pango layout kept per text style (laying text out is the cost, so a
// layout and its font are made once and reused), and the pages drawn on it.
#pragma once
#include <cairo.h>
#include <pango/pangocairo.h>
#include <string>

#include "report/report.h"

enum PdfStyle {
    PdfTitle,     // the report's title
    PdfHead,      // a section's heading
    PdfBody,      // the summary's text
    PdfBodyBold,  // the summary's figures
    PdfSmall,     // notes, axis labels, the logbook's header
    PdfSmallBold, // the logbook's dates and column names
    PdfEntry,     // a logbook reading: time and value
    PdfEntryBold, // HIGH and the out-of-range values
    PdfEvent,     // a logbook reading's event name, wrapped to its cell
    PdfStyles
};

enum PdfAlign { PdfLeft, PdfRight, PdfCentre };

struct PdfRgb {
    double r, g, b;
};

struct PdfCtx {
    cairo_t* cr = nullptr;
    double w = 0, h = 0; // the page, points
    PangoContext* pango = nullptr;
    PangoLayout* lay[PdfStyles] = {};
    double lineH[PdfStyles] = {}; // a line's height, points
    int page = 0;                 // the page being drawn, from 1
};

// The layouts of every style on cr; PdfClose frees them.
void PdfOpen(PdfCtx* c, cairo_t* cr, double w, double h);
void PdfClose(PdfCtx* c);

// Draws text with its top at y, x its left edge, right edge or centre;
// returns its width.
double PdfShow(PdfCtx* c, int style, const std::string& text, double x, double y,
               int align = PdfLeft);
double PdfWidth(PdfCtx* c, int style, const std::string& text);
void PdfSetRgb(PdfCtx* c, PdfRgb rgb);

// "2026-01-05"
std::string PdfDate(int y, int mo, int d);
// The five ranges' labels in the report's units, lowest first ("< 54").
const char* PdfRangeLabel(int range, bool mmol);
const char* PdfUnits(bool mmol);
// A reading's value in the report's units, as the report shows it (mmol/L
// rounded to its one decimal, so the colour agrees with the figure).
double PdfShown(const Reading& r, bool mmol);
// Whether a shown value is low (< 70 mg/dL, < 3.9 mmol/L) or high (> 180,
// > 10.0).
bool PdfLow(double shown, bool mmol);
bool PdfHigh(double shown, bool mmol);

extern const PdfRgb PdfBlack, PdfGrey, PdfLightGrey, PdfLowRgb, PdfInRgb, PdfHighRgb;
extern const PdfRgb PdfRangeRgb[RepRanges];

// Page 1: the title, period, meters, coverage, statistics, ranges and the
// modal day.
void PdfSummary(PdfCtx* c, const ReportData& data);
// The modal day in the box (x, y, w, h), its axes' labels inside it.
void PdfModalDay(PdfCtx* c, const ReportData& data, double x, double y, double w, double h);
// Page 2 on: a row a day of the period, the column header on every page.
void PdfLogbook(PdfCtx* c, const ReportData& data);
