#include "export/csv.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "export/fields.h"
#include "reading/flag.h"

const char* const CsvHead[CsvCols + CsvHistCols] = {
    "date_time", "local_time", "kind",  "mg_dl",  "mmol_l", "insulin", "units",      "grams",
    "event",     "event_name", "meter", "serial", "clock",  "flag",    "flag_reason"};

static std::string CsvField(const std::string& s)
{
    if (s.find_first_of(",\"\r\n") == std::string::npos)
        return s;
    std::string o = "\"";
    for (char c : s) {
        if (c == '"')
            o += '"';
        o += c;
    }
    return o + "\"";
}

// A serial number is text from the file, a reason the user's: one that a
// spreadsheet would take for a formula is kept as text by a leading
// apostrophe.
static std::string SheetText(const std::string& s)
{
    return !s.empty() && strchr("=+-@", s[0]) ? "'" + s : s;
}

std::string CsvHeader(int flags)
{
    int n = CsvCols + (flags & CsvClock ? CsvHistCols : 0);
    std::string h;
    for (int i = 0; i < n; ++i)
        h += (i ? "," : "") + std::string(CsvHead[i]);
    return h + "\r\n";
}

const char* ClockText(const ExportTime& t) { return t.trueTime ? "corrected" : "meter"; }

std::string FlagReasonText(const Reading& r)
{
    return r.flag == FlagNone ? "" : SheetText(AsciiOnly(r.flagReason));
}

// A number by a printf format; a whole number of the "%.0f" form as its
// digits, which is what printf makes of it, at a fraction of the cost.
static void AddNum(std::string* out, const char* fmt, double v)
{
    char buf[32];
    if (fmt[1] == '.' && fmt[2] == '0' && v == std::floor(v) && std::fabs(v) < 1e15) {
        auto res = std::to_chars(buf, buf + sizeof buf, int64_t(v));
        out->append(buf, res.ptr);
        return;
    }
    int n = snprintf(buf, sizeof buf, fmt, v);
    out->append(buf, size_t(n));
}

void CsvRow(const Reading& r, const ExportTime& t, int flags, std::string* out)
{
    std::string& o = *out;
    o += IsoTime(t);
    o += ',';
    o += SheetTime(t);
    o += ',';
    o += ReadingKindName(r.kind);
    o += ',';
    if (r.hasValue)
        AddNum(&o, "%.0f", r.mgdl);
    o += ',';
    if (r.hasValue)
        AddNum(&o, "%.1f", MmolOf(r));
    o += ',';
    if (r.kind == RdInsulin || r.kind == RdBolus)
        o += CsvField(InsulinColumn(r));
    o += ',';
    if (r.hasAmount && r.kind != RdCarb)
        AddNum(&o, AmountFormat(r), r.amount);
    o += ',';
    if (r.hasAmount && r.kind == RdCarb)
        AddNum(&o, "%.0f", r.amount);
    o += ',';
    if (r.event >= 0) {
        o += std::to_string(r.event);
        o += ',';
        o += EventText(r.profile, r.event);
    } else {
        o += ',';
    }
    o += ',';
    o += MeterName(r.profile);
    o += ',';
    o += CsvField(SheetText(AsciiOnly(r.serial)));
    if (flags & CsvClock) {
        o += ',';
        o += ClockText(t);
        o += ',';
        o += FlagName(r.flag);
        o += ',';
        o += CsvField(FlagReasonText(r));
    }
    o += "\r\n";
}
