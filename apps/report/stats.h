// The figures of the report's summary page worked out from the period's
// records: the coverage, the statistics of the readings, the shares of the
// consensus ranges and the modal day's bands; and the texts they are shown
// with.
#pragma once
#include <string>
#include <vector>

#include "report/report.h"

// A glucose reading of the statistics: a glucose record or HIGH. Check
// solution, check strip and meter-error records are not.
bool RepIsReading(const Reading& r);
// Whether the value is known in mmol/L only (else its mg/dL is exact).
bool RepStoredMmol(const Reading& r);
// The reading's value in the report's units, from the stored value exact.
double RepValue(const Reading& r, bool mmol);
// The target's range of a reading, 0 (lowest) to 4; HIGH is the top one
// the target has. The edges are those of the stored unit, tested on the
// stored value.
int RepRange(const Reading& r, const RepTarget& t);
// Whether the target has the range (pregnancy has no very high one).
bool RepHasRange(const RepTarget& t, int range);
// The target of --targets: standard, older, pregnancy, or LOW-HIGH in the
// report's units (whole mg/dL, mmol/L with at most one decimal). false
// when the text is none of them.
bool RepTargetFor(const char* text, bool mmol, RepTarget* t);
// A range's edges in the report's units: "< 54", "3.9-10.0", "> 140".
std::string RepRangeLabel(const RepTarget& t, int range, bool mmol);
// f(BG) of the risk indices, BG in mg/dL: 1.509 ((ln BG)^1.084 - 5.381).
double RepRiskF(double mgdl);
// The bands of the indices: "low", "moderate", "high".
const char* RepLbgiBand(double lbgi);
const char* RepHbgiBand(double hbgi);
// The slot of the day (0-5) of an hour 0-23.
int RepSlotOf(int hour);

// The p-th quantile (0-1) of sorted values, linear between the two nearest
// ranks: position p * (n - 1). values must not be empty.
double RepQuantile(const double* sorted, int n, double p);

// Whether readings are enough for the estimated A1C over days days:
// fingerstick readings cluster at the times chosen to test, and the ADAG
// relation came from dense data, so 14 days with readings and 2 readings
// with a value a day on average (2 * days <= withValue: no rounding of a
// mean decides).
bool RepA1cEnough(int daysWithReadings, int withValue, int days);

// Fills stats, the coverage and the bands of data from data->recs, the
// period and data->mmol.
void FillReportStats(ReportData* data);

// A glucose value as the report prints it: whole mg/dL, or mmol/L with one
// decimal, rounded half away from zero.
std::string RepValueText(double value, bool mmol);
// The estimated A1C with one decimal ("7.0").
std::string RepA1cText(double a1c);
// The readings per day with one decimal.
std::string RepPerDayText(double perDay);
// A risk index with one decimal.
std::string RepIndexText(double index);
// The records set aside, by why, the most first (a tie in the flags'
// order): "3 readings set aside: 2 control-solution, 1 not-this-person";
// "" when none.
std::string RepSetAsideText(const std::vector<RepRec>& setAside);
