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
    int pages = 0;                // the report's pages, counted before drawing
    std::string madeOn;           // "2027-01-03 15:40 UTC", every page's foot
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
// A range's name ("very low"); the target's name ("standard").
const char* PdfRangeName(int range);
const char* PdfTargetName(const RepTarget& t);
const char* PdfUnits(bool mmol);
// A reading's value in the report's units, as the report shows it (mmol/L
// rounded to its one decimal, so the colour agrees with the figure).
double PdfShown(const Reading& r, bool mmol);

extern const PdfRgb PdfBlack, PdfGrey, PdfLightGrey;
// The ranges' colours, every drawing's: a fill for the bar, the band and
// the legend's swatches, and an ink for the values written in them.
struct PdfRangeColour {
    PdfRgb fill, ink;
};
extern const PdfRangeColour PdfRange[RepRanges];

// Every page's head (the patient) and foot (when made, by what, the page
// of the pages): the page drawn is c->page.
void DrawPageFrame(PdfCtx* c, const ReportData& data);
// The head's and foot's room on a page: drawing keeps between them.
double PdfFrameTop();
double PdfFrameBottom(const PdfCtx* c);

// Page 1: the title, period, meters, coverage, statistics, ranges and the
// modal day.
void PdfSummary(PdfCtx* c, const ReportData& data);
// The modal day in the box (x, y, w, h), its axes' labels inside it.
void PdfModalDay(PdfCtx* c, const ReportData& data, double x, double y, double w, double h);
// Page 2 on: a row a day of the period, the column header on every page,
// from page c->page + 1. PdfLogbookPages counts its pages without drawing.
void PdfLogbook(PdfCtx* c, const ReportData& data);
int PdfLogbookPages(PdfCtx* c, const ReportData& data);
