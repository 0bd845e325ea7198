// Day by day: the weeks of the period against the testing goal, and the
// treatments (insulin by type, carbohydrates) as daily means.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "report/report.h"

// The days day by day shows: the logbook's (from the first record's day
// to the last's), else the period's.
void RepDayByDayDays(const ReportData& data, int64_t* from, int64_t* to);

// Seven days from the first of those days (the last week may be shorter).
struct RepWeek {
    int64_t first = 0;
    int days = 0;
    int readings = 0;   // glucose readings, HIGH included
    int daysAtGoal = 0; // days with at least the goal's readings
};
std::vector<RepWeek> WeekFigures(const ReportData& data);

// Insulin of one type (or bolus, or carbohydrates): the total, and the
// days of the period that have it; the daily mean is total / days.
struct RepDose {
    std::string name; // "Reg.", ..., "bolus", "carbohydrates"
    bool grams = false;
    double total = 0;
    int days = 0;
};
// The insulin types in their order, bolus, then carbohydrates; those the
// period has.
std::vector<RepDose> DoseFigures(const ReportData& data);
