// The previous period: the summary's figures of the days of the same
// length before the period, beside the period's, with the change.
#include "report/pdf_clinic.h"
#include "report/period.h"
#include "report/previous.h"

void PdfPrevious(PdfFlow* f)
{
    const ReportData& d = *f->data;
    const RepPrevious& p = d.previous;
    if (!p.known)
        return;
    std::vector<RepCompareRow> compared = CompareRows(d);
    // the heading kept with its notes and the table
    double lh = f->c->lineH[PdfSmall] + 1;
    FlowHeading(f, "The previous period", 2 * f->c->lineH[PdfSmall] + (compared.size() + 1) * lh);
    std::string days = std::to_string(d.daysInPeriod) + (d.daysInPeriod == 1 ? " day" : " days");
    if (p.stats.readings == 0) {
        FlowLine(f, PdfBody,
                 "No readings in the previous period, " + RepPeriodText(p.from, p.to) + " (" +
                     days + ").",
                 PdfGrey);
        return;
    }
    FlowLine(f, PdfSmall,
             "This period: " + PdfDate(d.fromY, d.fromMo, d.fromD) + " to " +
                 PdfDate(d.toY, d.toMo, d.toD) + "; the previous: the " + days + " before it, " +
                 RepPeriodText(p.from, p.to) + ".",
             PdfGrey);
    FlowLine(f, PdfSmall,
             "The change: this period's figure less the previous one's, as shown; " +
                 std::string(RepNoFigure) + " where a side has none.",
             PdfGrey);
    FlowGap(f, 2);
    std::vector<FlowRow> rows;
    for (const RepCompareRow& r : compared)
        rows.push_back({{r.label, r.now, r.before, r.change}, {}});
    FlowTable(f, {{0, PdfLeft}, {260, PdfRight}, {340, PdfRight}, {420, PdfRight}},
              {"Figure", "This period", "Previous", "Change"}, rows);
}
