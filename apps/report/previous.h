// The previous period beside the report's: the days of the same length
// just before it, its figures worked out by the summary's own rules, and
// the rows of the table that sets the two side by side with the change.
#pragma once
#include <string>
#include <vector>

#include "report/report.h"

// The days of the same length as data's period, ending the day before it.
void PreviousDays(const ReportData& data, int64_t* from, int64_t* to);

// The figures of the days from to to out of recs (oldest first, meter
// indices into meters), in data's units and target: its records taken by
// TakePeriod and figured by FillReportStats, as the period's are.
RepPrevious PreviousFigures(const ReportData& data, int64_t from, int64_t to,
                            std::vector<RepRec>* recs, const std::vector<RepMeter>& meters);

// A row of the table: the figure's name and unit, the period's text, the
// previous period's, and the change (this less the previous, of the
// figures as shown); "—" where a side has no figure.
struct RepCompareRow {
    std::string label, now, before, change;
};
extern const char RepNoFigure[]; // "—"
std::vector<RepCompareRow> CompareRows(const ReportData& data);
