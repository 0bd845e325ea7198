// The clinic's pages after the logbook (meal context, lows and patterns,
// day by day, the lab's A1C, the previous period, where the readings came
// from), drawn as one flow of
// sections: a section goes on while there is room, then on a new page.
#pragma once
#include <string>
#include <vector>

#include "report/pdf_draw.h"

struct PdfFlow {
    PdfCtx* c = nullptr;
    const ReportData* data = nullptr;
    bool open = false; // a page is being drawn
    double y = 0;      // the next line's top
    double top = 0, bottom = 0;
};

// A page begun when none is, or when less than h is left on this one.
void FlowRoom(PdfFlow* f, double h);
// A section's heading, with room for need points under it.
void FlowHeading(PdfFlow* f, const std::string& text, double need);
// One line of text in style, its left at indent.
void FlowLine(PdfFlow* f, int style, const std::string& text, PdfRgb rgb = PdfBlack,
              double indent = 0);
void FlowGap(PdfFlow* f, double h);

// A table: columns' left (or right) edges from the margin, a header row
// in bold, then rows; a row's cells colour-coded by rgb when given.
struct FlowCol {
    double x;
    int align;
};
struct FlowRow {
    std::vector<std::string> cells;
    std::vector<PdfRgb> rgb; // empty: every cell black
};
void FlowTable(PdfFlow* f, const std::vector<FlowCol>& cols, const std::vector<std::string>& head,
               const std::vector<FlowRow>& rows);
// The page drawn so far ended.
void FlowEnd(PdfFlow* f);

double FlowWidth(const PdfFlow* f); // the text's width between the margins

void PdfMeals(PdfFlow* f);
void PdfLows(PdfFlow* f);
void PdfDays(PdfFlow* f);
void PdfA1c(PdfFlow* f);
void PdfPrevious(PdfFlow* f);
void PdfProvenance(PdfFlow* f);

// Every clinic page, after the page c->page.
void PdfClinic(PdfCtx* c, const ReportData& data);
// How many pages PdfClinic draws on pages of w by h points.
int PdfClinicPages(const ReportData& data, double w, double h);
