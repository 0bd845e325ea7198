// Graph statistics: count, mean, deviation, minimum and maximum of the
// selected readings of each category (Status 0-3), and their texts.
#pragma once
#include <cstdint>
#include <string>

struct CatStat {
    int16_t count;
    double sum;
    double sumsq;
    double min;
    double max;
};

extern CatStat CatStats[4];
extern const char* const CatLabel[4]; // "Regular", ...
extern const char CatMark[4];         // ' ', 'C', '!', '*'

void ResetStats();
void AddStat(int cat, double value);
// Deviation over n (not n - 1); 0 when rounding makes the square negative.
double StdDev(const CatStat& s);
// Row 1: the meter name and the column heads.
std::string StatsHeader();
// Rows 2-5: one category's line, empty when it has no reading.
std::string StatsLine(int cat);
