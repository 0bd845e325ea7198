// The summary's figures: every statistic over the glucose readings of the
// period, HIGH counted but left out of those that need a value.
#include "report/stats.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <strings.h>
#include <set>
#include <vector>

#include "dump/fields.h"
#include "reading/flag.h"

// Sorts glucose readings into ranges and works out the summary's figures from them, along with the
// short texts that show them. FillReportStats goes through the period's records once, counting
// checks and errors and dealing the readings out by day, time slot and two-hour band; FillFigures
// then takes the readings as a whole, and RepQuantile serves both. Ranges are judged on the scale
// a reading was stored in, while the risk indices and the estimated A1C are worked out in mg/dL
// whatever units the report shows.
const int RepSlotStart[RepSlots + 1] = {0, 6, 10, 14, 18, 22, 24};
const char* const RepSlotName[RepSlots] = {"night",     "breakfast", "lunch",
                                           "afternoon", "dinner",    "bedtime"};

bool RepIsReading(const Reading& r) { return r.kind == RdGlucose || r.kind == RdHigh; }

// A value shown in mmol/L stands for a range of mg/dL values, unless a
// download in mg/dL showed the same reading: the value known exactly is
// the one converted.
bool RepStoredMmol(const Reading& r) { return r.mmol && !r.mgdlKnown; }

// Gives the reading in the units asked for, unrounded: a stored 5.5 mmol/L comes back as 99 mg/dL.
// Rounding is left to the text functions, so it does not build up in the sums. Meant for readings
// with a value; callers keep HIGH away from it.
double RepValue(const Reading& r, bool mmol)
{
    if (RepStoredMmol(r))
        return mmol ? r.value : r.value * 18;
    return mmol ? r.mgdl / 18 : r.mgdl;
}

// Tells whether a range can hold anything under these edges. A veryLow of 0 and a veryHigh of
// RepNoEdge switch the outer ranges off; the target range itself, 2, is there in every case.
bool RepHasRange(const RepTarget& t, int range)
{
    const RepEdges& e = t.mg;
    switch (range) {
    case 0: return e.veryLow > 0;
    case 1: return e.low > e.veryLow;
    case 3: return e.veryHigh > e.high;
    case 4: return e.veryHigh < RepNoEdge;
    }
    return true;
}

int RepRange(const Reading& r, const RepTarget& t)
{
    // HIGH has no number to compare, so it goes to the topmost range the target has.
    if (r.kind == RdHigh)
        return RepHasRange(t, 4) ? 4 : 3;
    // Each reading is held against edges on its own scale, because converting could move it over
    // one. With the pregnancy target, 7.8 mmol/L is 78 tenths and in range, but converted it would
    // be 140.4 mg/dL and above 140. Rounding the tenths takes out the floating-point error of the
    // multiplication.
    bool mmol = RepStoredMmol(r);
    double v = mmol ? std::round(r.value * 10) : r.mgdl;
    const RepEdges& e = mmol ? t.tenths : t.mg;
    return v < e.veryLow ? 0 : v < e.low ? 1 : v <= e.high ? 2 : v <= e.veryHigh ? 3 : 4;
}

// Starts by resetting *t to the defaults, so a text that is refused leaves those behind, not the
// earlier target. "older" changes the preset only and keeps the default edges.
bool RepTargetFor(const char* text, bool mmol, RepTarget* t)
{
    *t = RepTarget{};
    if (!strcasecmp(text, "standard"))
        return true;
    if (!strcasecmp(text, "older")) {
        t->preset = RepOlder;
        return true;
    }
    if (!strcasecmp(text, "pregnancy")) {
        t->preset = RepPregnancy;
        t->mg = {54, 63, 140, RepNoEdge};
        t->tenths = {30, 35, 78, RepNoEdge};
        return true;
    }
    // LOW-HIGH in the report's units: mg/dL whole, mmol/L with one decimal
    char* end;
    errno = 0;
    double lo = strtod(text, &end);
    // The first character must be a digit, which shuts out signs, leading spaces and words such as
    // "inf" that strtod would take.
    if (end == text || *end != '-' || !isdigit((unsigned char)*text))
        return false;
    const char* h = end + 1;
    double hi = strtod(h, &end);
    // errno was cleared before the first strtod, so this one test covers both numbers.
    if (end == h || *end || !isdigit((unsigned char)*h) || errno)
        return false;
    int loMg, hiMg, loT, hiT;
    if (mmol) {
        loT = int(std::lround(lo * 10));
        hiT = int(std::lround(hi * 10));
        // Refuses a second decimal: 3.95 gives 39.5, which is 0.5 away from its rounded value. The
        // small tolerance is for tenths that a double can't hold exactly.
        if (std::fabs(lo * 10 - loT) > 1e-6 || std::fabs(hi * 10 - hiT) > 1e-6)
            return false;
        // For 3.9-10.0 the tenths 39 and 100 give 70 and 180 mg/dL; the branch below turns 70 and
        // 180 back into 39 and 100.
        loMg = int(std::lround(loT * 1.8));
        hiMg = int(std::lround(hiT * 1.8));
    } else {
        loMg = int(std::lround(lo));
        hiMg = int(std::lround(hi));
        if (lo != loMg || hi != hiMg)
            return false;
        loT = int(std::lround(loMg / 1.8));
        hiT = int(std::lround(hiMg / 1.8));
    }
    if (loMg < 20 || hiMg > 600 || loMg > hiMg)
        return false;
    t->preset = RepCustom;
    // the consensus's 54 and 250 mg/dL where they lie outside the range
    t->mg = {loMg > 54 ? 54 : 0, loMg, hiMg, hiMg < 250 ? 250 : RepNoEdge};
    t->tenths = {loT > 30 ? 30 : 0, loT, hiT, hiT < 139 ? 139 : RepNoEdge};
    return true;
}

// Ask RepHasRange first: for a range switched off, the label would show the 0 or RepNoEdge that
// marks it. Edges are whole steps, so neighbours meet without overlap: the pregnancy target gives
// 54-62, 63-140 and > 140.
std::string RepRangeLabel(const RepTarget& t, int range, bool mmol)
{
    const RepEdges& e = mmol ? t.tenths : t.mg;
    auto v = [&](int x) {
        char text[16];
        if (mmol)
            snprintf(text, sizeof text, "%d.%d", x / 10, x % 10);
        else
            snprintf(text, sizeof text, "%d", x);
        return std::string(text);
    };
    switch (range) {
    case 0: return "< " + v(e.veryLow);
    case 1: return e.veryLow ? v(e.veryLow) + "-" + v(e.low - 1) : "< " + v(e.low);
    case 2: return v(e.low) + "-" + v(e.high);
    case 3: return RepHasRange(t, 4) ? v(e.high + 1) + "-" + v(e.veryHigh) : "> " + v(e.high);
    }
    return "> " + v(e.veryHigh);
}

// Kovatchev's symmetrising of the BG scale, mg/dL: 0 at 112.5.
double RepRiskF(double mgdl)
{
    // Below 1 the logarithm is negative, and raising it to a broken power would give NaN.
    if (mgdl < 1)
        mgdl = 1;
    return 1.509 * (std::pow(std::log(mgdl), 1.084) - 5.381);
}

const char* RepLbgiBand(double lbgi)
{
    return lbgi < 2.5 ? "low" : lbgi <= 5 ? "moderate" : "high";
}
const char* RepHbgiBand(double hbgi)
{
    return hbgi < 4.5 ? "low" : hbgi <= 9 ? "moderate" : "high";
}

// The start hour belongs to its slot: 14 passes 6, 10 and 14, stops at 18 and gives 3, the
// afternoon. The loop ends at the last slot, so the index stays valid for any hour.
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
        // Marks the range as served, so no range gets two points. Three ranges with one reading
        // each get 33 and a remainder of 1; the single point left makes it 34, 33, 33.
        rem[best] = -1;
        ++given;
    }
}

// Adds to the counters in *s, so it has to come in fresh.
static void FillFigures(const std::vector<const Reading*>& readings, bool mmol, const RepTarget& t,
                        RepStats* s)
{
    std::vector<double> values;
    double sumMgdl = 0, rl = 0, rh = 0;
    int count[RepRanges] = {};
    for (const Reading* r : readings) {
        ++s->readings;
        int range = RepRange(*r, t);
        ++count[range];
        s->low1 += range == 1;
        s->low2 += range == 0;
        // HIGH enters the risk as 600 mg/dL, which adds about 100 to the sum for highs. Both
        // indices divide by all the readings, not just those on their own side.
        double f = RepRiskF(r->kind == RdHigh ? 600 : RepValue(*r, false));
        (f < 0 ? rl : rh) += 10 * f * f;
        if (r->kind == RdHigh) {
            ++s->high;
            continue;
        }
        values.push_back(RepValue(*r, mmol));
        sumMgdl += RepValue(*r, false);
    }
    Shares(count, s->readings, s->share);
    if (s->readings) {
        s->lbgi = rl / s->readings;
        s->hbgi = rh / s->readings;
    }
    int n = int(values.size());
    // With no readings, or nothing but HIGH, any stays false and the figures below are not set.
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
    // The usual estimate from mean glucose in mg/dL: a mean of 154 gives 7.0.
    s->a1c = (sumMgdl / n + 46.7) / 28.7;
}

// The two values a day are an average over the whole period: 30 days need 60 values, on at least
// 14 different days.
bool RepA1cEnough(int daysWithReadings, int withValue, int days)
{
    return withValue > 0 && daysWithReadings >= 14 && withValue >= 2 * days;
}

// Needs the records, the period, the units and the target set. It clears its own results first, so
// it can run again on the same data.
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
        // Points into data->recs, which must not grow or shrink until FillFigures is done.
        readings.push_back(&r);
        days.insert(DaysFromCivil(rr.at.y, rr.at.mo, rr.at.d));
        ++data->perSlot[RepSlotOf(rr.at.h)];
        // HIGH counts in the slots but has no value to give the bands. The twelve bands are two
        // hours wide, so hour 13 falls in band 6.
        if (r.kind != RdHigh)
            band[rr.at.h / 2].push_back(RepValue(r, data->mmol));
    }
    RepStats& s = data->stats;
    FillFigures(readings, data->mmol, data->target, &s);
    data->daysWithReadings = int(days.size());
    data->perDay = data->daysInPeriod ? double(s.readings) / data->daysInPeriod : 0;
    s.a1cEnough =
        s.any && RepA1cEnough(data->daysWithReadings, s.readings - s.high, data->daysInPeriod);
    for (int k = 0; k < 12; ++k) {
        std::vector<double>& v = band[k];
        RepBand& b = data->bands[k];
        b.n = int(v.size());
        // Too few values for quartiles: only n is set, and the rest stays as reset. The outer
        // percentiles need RepWideBandMin values.
        if (b.n < RepBandMin)
            continue;
        std::sort(v.begin(), v.end());
        b.p25 = RepQuantile(v.data(), b.n, 0.25);
        b.median = RepQuantile(v.data(), b.n, 0.5);
        b.p75 = RepQuantile(v.data(), b.n, 0.75);
        if (b.n < RepWideBandMin)
            continue;
        b.p10 = RepQuantile(v.data(), b.n, 0.10);
        b.p90 = RepQuantile(v.data(), b.n, 0.90);
    }
}

static std::string Fixed(double v, int decimals)
{
    double scale = decimals ? 10 : 1;
    // Rounds halves away from zero before printing, as printf alone may not: 6.25 gives 6.3. Made
    // for 0 or 1 decimals only, as the scale knows no other.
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

std::string RepIndexText(double index) { return Fixed(index, 1); }

std::string RepSetAsideText(const std::vector<RepRec>& setAside)
{
    if (setAside.empty())
        return "";
    int count[FlagKinds] = {};
    // A flag outside the known kinds is left out of the breakdown but still counts in the total.
    for (const RepRec& rr : setAside)
        if (rr.rec.flag >= 0 && rr.rec.flag < FlagKinds)
            ++count[rr.rec.flag];
    std::string text = std::to_string(setAside.size()) +
                       (setAside.size() == 1 ? " reading" : " readings") + " set aside:";
    const char* sep = " ";
    // Takes out the largest count each time and zeroes it, so the loop ends when none is left.
    // Counts of 1 and 3 are listed as 3, then 1; on a tie the lower flag comes first.
    for (;;) {
        int most = -1;
        for (int k = 0; k < FlagKinds; ++k)
            if (count[k] > 0 && (most < 0 || count[k] > count[most]))
                most = k;
        if (most < 0)
            break;
        text += sep + std::to_string(count[most]) + " " + FlagName(most);
        count[most] = 0;
        sep = ", ";
    }
    return text;
}
