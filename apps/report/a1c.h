// The lab's A1C beside the estimate: the lab results of the period and of
// the 120 days before it, and the estimates (ADAG) of 30-day windows.
#pragma once
#include <string>
#include <vector>

#include "report/report.h"

// A result in percent: mmol/mol by the master equation 0.09148 x + 2.152.
double A1cPercent(const RepLabA1c& a);
double A1cMmolMol(double percent);

// The estimate of a window of days: (mean mg/dL + 46.7) / 28.7, of the
// glucose readings with a value; none when it has none. enough: the
// window's readings meet the estimate's rule (RepA1cEnough over the
// window's days), else the estimate is not to be shown.
struct RepA1cPoint {
    int64_t day = 0; // the window's last day
    int readings = 0;
    double percent = 0;
    bool enough = false;
};

// Windows of 30 days ending on the period's last day and every 7 days
// before it, each wholly within the records' days (a period of fewer days
// than 30: its one window); oldest first, those enough for an estimate.
std::vector<RepA1cPoint> A1cEstimates(const ReportData& data);
// The estimate of the 30 days ending on day (its readings 0 when none).
RepA1cPoint A1cEstimateAt(const ReportData& data, int64_t day);

// The lab results the report shows: of the period and of the 120 days
// before it.
std::vector<RepLabA1c> LabA1cShown(const ReportData& data);

// The history's lab results into data->labA1c; false, with why, when the
// history could not be read.
bool ReadLabA1c(const std::string& path, ReportData* data, std::string* why);
