// Graph statistics per reading category and their texts.
#include "graph/stats.h"
#include "base/settings.h"
#include <cmath>
#include <cstdio>

CatStat CatStats[4];
const char* const CatLabel[4] = {"Regular", "Check Solution (C)", "Check Strip (!)",
                                 "Meter Error (*)"};
const char CatMark[4] = {' ', 'C', '!', '*'};

void ResetStats()
{
    // The start values let the first ordinary reading replace both ends. With no Regular reading,
    // MakeScale compares against 9999 and 0 and so keeps gmin and gmax as its axis ends.
    for (CatStat& s : CatStats)
        s = CatStat{0, 0.0, 0.0, 9999.0, 0.0};
}

void AddStat(int cat, double value)
{
    CatStat& s = CatStats[cat];
    s.count++;
    s.sum += value;
    s.sumsq += value * value;
    if (value > s.max)
        s.max = value;
    if (value < s.min)
        s.min = value;
}

double StdDev(const CatStat& s)
{
    double n = s.count;
    // The mean of the squares less the square of the mean. Readings 100 and 120 give 24400 / 2 -
    // 110 * 110 = 100, a deviation of 10. The count must not be 0; StatsLine returns before the
    // call in that case.
    double d = s.sumsq / n - ((s.sum / n) * s.sum) / n;
    return d < 0 ? 0.0 : std::sqrt(d);
}

std::string StatsHeader()
{
    const char* meter = Settings.meter == MeterProfile    ? "Profile"
                        : Settings.meter == MeterOneTouch ? "One Touch 2"
                                                          : "";
    char text[100];
    snprintf(text, sizeof text, "%-11.11s %-16s %7s %6s %8s %6s %6s", meter, "", "Number", "Mean",
             "Std Dev", "Min", "Max");
    return text;
}

std::string StatsLine(int cat)
{
    const CatStat& s = CatStats[cat];
    if (s.count == 0)
        return "";
    char text[160];
    // Ten blanks and the 18-wide label fill the same 28 columns as the header's first two fields,
    // so the numbers stand under their heads.
    snprintf(text, sizeof text, "          %-18s %7d %6.1f %8.2f %6.1f %6.1f", CatLabel[cat],
             s.count, s.sum / s.count, StdDev(s), s.min, s.max);
    return text;
}
