// The meal context of the readings: a Profile's readings grouped by their
// event (fasting, before meals, after meals, bedtime, night, other), a One
// Touch II's by the slot of the day, each group's figures against the
// target, and the rise from a before-meal reading to the after-meal one.
#pragma once
#include <string>
#include <vector>

#include "report/report.h"

// The target's limits in mg/dL, both in range.
struct TargetBand {
    double low, high;
};
TargetBand TargetLimits(const ReportData& data);

// Where a reading falls against the target, on its value as the report
// shows it (whole mg/dL, mmol/L to one decimal): -1 below, 0 in, 1 above
// (HIGH is above).
int TargetSide(const Reading& r, const ReportData& data);

enum { MealFasting, MealBefore, MealAfter, MealBedtime, MealNight, MealOther, MealGroups };
extern const char* const MealGroupName[MealGroups];

// The group of a Profile event 0-15.
int MealGroupOf(int event);
// The meal of a before- or after-meal event: 0 breakfast (Fasting counts
// as before it), 1 lunch, 2 dinner; -1 for any other event.
int MealOf(int event, bool* after);

struct RepGroupFig {
    std::string name;
    int readings = 0;        // HIGH included
    int withValue = 0;       // those in the mean and SD
    double mean = 0, sd = 0; // report's units; sd sample, 0 for one
    int below = 0, in = 0, above = 0;
};

struct RepPairFig {
    int pairs = 0;
    double meanRise = 0; // after less before, report's units
};

struct RepMeals {
    bool byEvent = false; // a Profile's events; else the slots of the day
    std::vector<RepGroupFig> groups;
    RepPairFig meal[3]; // breakfast, lunch, dinner
    RepPairFig all;
};

// The figures of data->recs. By event when a meter of the report is a
// Profile (a One Touch II's readings then are "other"), else by slot.
// A pair: an after-meal reading with a value and the latest before-meal
// reading of the same meal, same day, 60 to 180 minutes before it, each
// reading in one pair at most.
RepMeals MealFigures(const ReportData& data);
