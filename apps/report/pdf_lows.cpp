// Lows and patterns: every reading below 70 mg/dL (3.9 mmol/L), and what
// the last 14 days show again and again, as observations.
#include "report/lows.h"
#include "report/pdf_clinic.h"
#include "report/stats.h"

// Lists the low readings: the patterns first, then a line of counts, then a table with one row for
// each low. The list from LowList feeds both the counts and the table, so the two agree. Each
// entry holds an index into d.recs, and the row takes its date, time, value and event from there.
// Without lows the section ends after the count line, with no empty table.
void PdfLows(PdfFlow* f)
{
    const ReportData& d = *f->data;
    const bool mm = d.mmol;
    std::vector<RepLow> lows = LowList(d);
    int very = 0, night = 0;
    for (const RepLow& l : lows) {
        // A low that is both very low and at night counts in both figures, so the two can overlap.
        very += l.veryLow;
        night += l.night;
    }
    FlowHeading(f, "Lows and patterns", 60);
    std::vector<RepPattern> pats = FindPatterns(d);
    FlowLine(f, PdfBodyBold, "Patterns of the last 14 days");
    if (pats.empty())
        FlowLine(f, PdfBody, "None seen.", PdfGrey, 8);
    for (const RepPattern& p : pats)
        FlowLine(f, PdfBody, PatternText(p), p.high ? PdfRange[3].ink : PdfRange[1].ink, 8);
    FlowLine(f, PdfSmall,
             "A pattern: readings below (or above) the target in one 3-hour window on at least 3 "
             "of 5 days in a row.",
             PdfGrey);
    FlowGap(f, 6);
    char sum[200];
    snprintf(sum, sizeof sum, "Readings below %s %s: %d, of them below %s: %d, at night: %d",
             mm ? "3.9" : "70", PdfUnits(mm), int(lows.size()), mm ? "3.0" : "54", very, night);
    FlowLine(f, PdfBodyBold, sum);
    if (lows.empty())
        return;
    std::vector<FlowRow> rows;
    for (const RepLow& l : lows) {
        const RepRec& rr = d.recs[l.rec];
        char hm[8];
        snprintf(hm, sizeof hm, "%02d:%02d", rr.at.h, rr.at.mi);
        PdfRgb rgb = l.veryLow ? PdfRange[0].ink : PdfRange[1].ink;
        // Six cells and six colours, matched by position: the value and its "below" mark share one
        // colour.
        rows.push_back(
            {{PdfDate(rr.at.y, rr.at.mo, rr.at.d), hm, RepValueText(PdfShown(rr.rec, mm), mm),
              l.veryLow ? "below " + std::string(mm ? "3.0" : "54") : "", rr.eventName,
              l.night ? "night" : ""},
             {PdfBlack, PdfBlack, rgb, rgb, PdfBlack, PdfBlack}});
    }
    FlowTable(f,
              {{0, PdfLeft},
               {70, PdfLeft},
               {140, PdfRight},
               {160, PdfLeft},
               {230, PdfLeft},
               {340, PdfLeft}},
              {"Date", "Time", "Value", "", "Event", "00-06 h"}, rows);
}
