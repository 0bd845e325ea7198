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
    FlowHeading(f, "The previous period", 40);
    std::string days = std::to_string(d.daysInPeriod) + (d.daysInPeriod == 1 ? " day" : " days");
    if (p.stats.readings == 0) {
        FlowLine(f, PdfBody,
                 "No readings in the previous period, " + RepPeriodText(p.from, p.to) + " (" +
                     days + ").",
                 PdfGrey);
        return;
    }
    FlowLine(f, PdfSmall,
             "This period, " + PdfDate(d.fromY, d.fromMo, d.fromD) + " to " +
                 PdfDate(d.toY, d.toMo, d.toD) + ", against the " + days + " before it, " +
                 RepPeriodText(p.from, p.to) +
                 "; the change is this period's figure less the "
                 "previous one's, as shown.",
             PdfGrey);
    FlowGap(f, 2);
    std::vector<FlowRow> rows;
    for (const RepCompareRow& r : CompareRows(d))
        rows.push_back({{r.label, r.now, r.before, r.change}, {}});
    FlowTable(f, {{0, PdfLeft}, {260, PdfRight}, {340, PdfRight}, {420, PdfRight}},
              {"Figure", "This period", "Previous", "Change"}, rows);
}
