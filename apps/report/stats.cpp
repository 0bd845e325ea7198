// The summary's figures: every statistic over the glucose readings of the
// period, HIGH counted but left out of those that need a value.
#include "report/stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <vector>

#include "dump/fields.h"

const int RepSlotStart[RepSlots + 1] = {0, 6, 10, 14, 18, 22, 24};
const char* const RepSlotName[RepSlots] = {"night",     "breakfast", "lunch",
                                           "afternoon", "dinner",    "bedtime"};

// The upper edges of the four lower ranges, included: mg/dL, and tenths of
// a mmol/L (the meter's one decimal).
static const int EdgeMgdl[RepRanges - 1] = {53, 69, 180, 250};
static const int EdgeTenths[RepRanges - 1] = {29, 38, 100, 139};

bool RepIsReading(const Reading& r) { return r.kind == RdGlucose || r.kind == RdHigh; }

// A value shown in mmol/L stands for a range of mg/dL values, unless a
// download in mg/dL showed the same reading: the value known exactly is
// the one converted.
bool RepStoredMmol(const Reading& r) { return r.mmol && !r.mgdlKnown; }

double RepValue(const Reading& r, bool mmol)
{
    if (RepStoredMmol(r))
        return mmol ? r.value : r.value * 18;
    return mmol ? r.mgdl / 18 : r.mgdl;
}

int RepRange(const Reading& r)
{
    if (r.kind == RdHigh)
        return RepRanges - 1;
    bool mmol = RepStoredMmol(r);
    double v = mmol ? std::round(r.value * 10) : r.mgdl;
    const int* edge = mmol ? EdgeTenths : EdgeMgdl;
    int k = 0;
    while (k < RepRanges - 1 && v > edge[k])
        ++k;
    return k;
}

int RepSlotOf(int hour)
{
    int k = 0;
    while (k < RepSlots - 1 && hour >= RepSlotStart[k + 1])
        ++k;
    return k;
}

double RepQuantile(const double* v, int n, double p)
{
    double pos = p * (n - 1);
    int lo = int(std::floor(pos));
    if (lo >= n - 1)
        return v[n - 1];
    return v[lo] + (pos - lo) * (v[lo + 1] - v[lo]);
}

// Whole percents of counts that add up to 100: each share rounded down,
// the points left over going to the largest remainders (the lower range
// first on a tie).
static void Shares(const int* count, int total, int* share)
{
    if (total == 0)
        return;
    int given = 0;
    long rem[RepRanges];
    for (int k = 0; k < RepRanges; ++k) {
        share[k] = int(100L * count[k] / total);
        rem[k] = 100L * count[k] % total;
        given += share[k];
    }
    while (given < 100) {
        int best = 0;
        for (int k = 1; k < RepRanges; ++k)
            if (rem[k] > rem[best])
                best = k;
        ++share[best];
        rem[best] = -1;
        ++given;
    }
}

static void FillFigures(const std::vector<const Reading*>& readings, bool mmol, RepStats* s)
{
    std::vector<double> values;
    double sumMgdl = 0;
    int count[RepRanges] = {};
    for (const Reading* r : readings) {
        ++s->readings;
        int range = RepRange(*r);
        ++count[range];
        s->low1 += range == 1;
        s->low2 += range == 0;
        if (r->kind == RdHigh) {
            ++s->high;
            continue;
        }
        values.push_back(RepValue(*r, mmol));
        sumMgdl += RepValue(*r, false);
    }
    Shares(count, s->readings, s->share);
    int n = int(values.size());
    if (n == 0)
        return;
    s->any = true;
    std::sort(values.begin(), values.end());
    double sum = 0;
    for (double v : values)
        sum += v;
    s->mean = sum / n;
    double sq = 0;
    for (double v : values)
        sq += (v - s->mean) * (v - s->mean);
    // the sample standard deviation; one reading has none
    s->sd = n > 1 ? std::sqrt(sq / (n - 1)) : 0;
    s->cv = s->mean > 0 ? int(std::round(s->sd / s->mean * 100)) : 0;
    s->median = RepQuantile(values.data(), n, 0.5);
    s->min = values.front();
    s->max = values.back();
    s->a1c = (sumMgdl / n + 46.7) / 28.7;
}

void FillReportStats(ReportData* data)
{
    data->stats = RepStats{};
    for (int& k : data->perSlot)
        k = 0;
    for (RepBand& b : data->bands)
        b = RepBand{};
    int64_t from = DaysFromCivil(data->fromY, data->fromMo, data->fromD);
    int64_t to = DaysFromCivil(data->toY, data->toMo, data->toD);
    data->daysInPeriod = to >= from ? int(to - from + 1) : 0;

    std::vector<const Reading*> readings;
    std::set<int64_t> days;
    std::vector<double> band[12];
    for (RepRec& rr : data->recs) {
        const Reading& r = rr.rec;
        if (r.kind == RdCheckSol)
            ++data->stats.checkSol;
        else if (r.kind == RdCheckStrip || r.kind == RdStripHigh)
            ++data->stats.checkStrip;
        else if (r.kind == RdMeterErr)
            ++data->stats.meterErr;
        if (!RepIsReading(r))
            continue;
        readings.push_back(&r);
        days.insert(DaysFromCivil(rr.at.y, rr.at.mo, rr.at.d));
        ++data->perSlot[RepSlotOf(rr.at.h)];
        if (r.kind != RdHigh)
            band[rr.at.h / 2].push_back(RepValue(r, data->mmol));
    }
    FillFigures(readings, data->mmol, &data->stats);
    data->daysWithReadings = int(days.size());
    data->perDay = data->daysInPeriod ? double(data->stats.readings) / data->daysInPeriod : 0;
    for (int k = 0; k < 12; ++k) {
        std::vector<double>& v = band[k];
        RepBand& b = data->bands[k];
        b.n = int(v.size());
        if (b.n < 5)
            continue;
        std::sort(v.begin(), v.end());
        b.p25 = RepQuantile(v.data(), b.n, 0.25);
        b.median = RepQuantile(v.data(), b.n, 0.5);
        b.p75 = RepQuantile(v.data(), b.n, 0.75);
    }
}

static std::string Fixed(double v, int decimals)
{
    double scale = decimals ? 10 : 1;
    double r = std::round(v * scale) / scale;
    if (r == 0)
        r = 0; // no "-0"
    char buf[32];
    snprintf(buf, sizeof buf, "%.*f", decimals, r);
    return buf;
}

std::string RepValueText(double value, bool mmol) { return Fixed(value, mmol ? 1 : 0); }

std::string RepA1cText(double a1c) { return Fixed(a1c, 1); }

std::string RepPerDayText(double perDay) { return Fixed(perDay, 1); }
