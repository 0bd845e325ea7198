// The reading record's converter from a parsed dump line, its wall-clock
// seconds and its true time.
#include "reading/reading.h"

#include <cmath>
#include <cstring>

#include "dump/fields.h"

// The table is indexed by the kind's number, so its order must match ReadingKind. A number outside
// the enum gives an empty name.
const char* ReadingKindName(int kind)
{
    static const char* const names[] = {"glucose",          "check-solution", "check-strip",
                                        "check-strip-high", "meter-error",    "high",
                                        "insulin",          "bolus",          "carbohydrate"};
    if (kind < RdGlucose || kind > RdCarb)
        return "";
    return names[kind];
}

// Plain division truncates toward zero; this takes one off when the signs differ and there is a
// remainder, so -1 / 86400 gives -1 instead of 0.
static int64_t FloorDiv(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

int64_t WallSeconds(const WallTime& t)
{
    return DaysFromCivil(t.y, t.mo, t.d) * 86400 + t.h * 3600 + t.mi * 60 + t.s;
}

WallTime WallFromSeconds(int64_t s)
{
    WallTime t;
    // Flooring the day keeps sec within 0 to 86399 even before 1970: s = -1 gives day -1 and sec
    // 86399, which is 23:59:59.
    int64_t day = FloorDiv(s, 86400), sec = s - day * 86400;
    CivilFromDays(day, &t.y, &t.mo, &t.d);
    t.h = int(sec / 3600);
    t.mi = int(sec / 60 % 60);
    t.s = int(sec % 60);
    return t;
}

int MmolTenths(double mgdl)
{
    // value / 18 * 10 rounded half up, in whole numbers: (20 v + 18) / 36
    int64_t v = std::llround(mgdl);
    // For 100 mg/dL this is 2018 / 36, so 56 tenths or 5.6 mmol/L. Whole numbers avoid
    // floating-point error at the rounding boundary.
    return int(FloorDiv(20 * v + 18, 36));
}

int64_t TrueOffset(int64_t clockOffset)
{
    if (clockOffset > -60 && clockOffset < 60)
        return 0;
    // Rounds to the nearest minute, halves away from zero: 89 gives 60, 90 gives 120 and -90 gives
    // -120. Negating first makes slow and fast clocks round alike.
    int64_t m = clockOffset >= 0 ? (clockOffset + 30) / 60 : -((-clockOffset + 30) / 60);
    return m * 60;
}

WallTime ReadingTime(const Reading& r, bool meterTime)
{
    if (meterTime || !r.hasOffset || r.offset == 0)
        return r.meter;
    // Going through seconds lets the offset carry over midnight, a month or a year: 23:59 with an
    // offset of 120 becomes 00:01 the next day.
    return WallFromSeconds(WallSeconds(r.meter) + r.offset);
}

static void SetGlucose(Reading* r, double value, bool mmol)
{
    r->hasValue = true;
    r->mmol = mmol;
    r->value = value;
    // A shown 5.5 mmol/L becomes 99 mg/dL, but mgdlKnown stays false because neighbouring mg/dL
    // values can show the same tenths.
    r->mgdl = mmol ? std::round(value * 18) : value;
    r->mgdlKnown = !mmol;
}

// A meter error keeps its number only when the meter printed digits before
// the '?' ("  143?", "C 12?"; not "  ??? "), and only for the glucose kinds
// (an insulin marker's error carries no glucose).
static void MeterErrValue(Reading* r, const DumpRec& dr)
{
    if (dr.Kind != KindGlucose && dr.Kind != KindCheckSol && dr.Kind != KindCheckStrip)
        return;
    // Both leading characters must be present, or the pointer below would start beyond the end of
    // the text.
    if (!dr.Reading[0] || !dr.Reading[1])
        return;
    const char* v = dr.Reading + 2;
    const char* q = strchr(v, '?');
    if (!q)
        return;
    bool digit = false;
    for (const char* p = v; p < q; ++p)
        digit = digit || (*p >= '0' && *p <= '9');
    // A leading 'M' or a decimal form makes the value count as mmol/L.
    if (digit)
        SetGlucose(r, dr.Value, dr.Reading[0] == 'M' || DecimalForm(v));
}

// Parses the line, then checks date and time, and writes to r only after all three succeed; on
// failure r is unchanged and why holds the reason.
bool ReadingFromLine(const std::string& line, int order, Reading* r, std::string* why)
{
    DumpRec dr{};
    int res = ParseDumpLine(line.c_str(), {}, &dr);
    if (res == DlBad) {
        *why = "bad dump line";
        return false;
    }
    WallTime t;
    if (!ReadDate(dr.Date, order, &t.y, &t.mo, &t.d)) {
        *why = std::string("bad date \"") + dr.Date + "\"";
        return false;
    }
    if (!ReadTime(dr.Time, &t.h, &t.mi, &t.s)) {
        *why = std::string("bad time \"") + dr.Time + "\"";
        return false;
    }
    r->meter = t;
    // Clears what an earlier line may have left in a reused record, since several branches below
    // set no value or amount.
    r->hasValue = r->mmol = r->mgdlKnown = r->hasAmount = false;
    r->value = r->mgdl = r->amount = 0;
    r->insulinType = -1;
    r->event = dr.Event;
    r->line = line;
    // The parse result is tested before the record's kind, so a high or meter-error line is
    // classed as such whatever kind it carries.
    if (res == DlHigh) {
        r->kind = RdHigh;
    } else if (res == DlStripHigh) {
        r->kind = RdStripHigh;
    } else if (res == DlMeterErr) {
        r->kind = RdMeterErr;
        MeterErrValue(r, dr);
    } else if (dr.Kind == KindInsulin) {
        r->kind = RdInsulin;
        // For insulin the event field carries the type, so it moves there and event becomes -1.
        r->insulinType = dr.Event;
        r->event = -1;
        r->hasAmount = true;
        r->amount = dr.Value;
    } else if (dr.Kind == KindBolus || dr.Kind == KindCarb) {
        r->kind = dr.Kind == KindBolus ? RdBolus : RdCarb;
        r->hasAmount = true;
        r->amount = dr.Value;
    } else {
        r->kind = dr.Kind == KindCheckSol     ? RdCheckSol
                  : dr.Kind == KindCheckStrip ? RdCheckStrip
                                              : RdGlucose;
        SetGlucose(r, dr.Value, res == DlDecimal);
    }
    return true;
}
