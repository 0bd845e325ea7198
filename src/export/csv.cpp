#include "export/csv.h"

#include <cstring>

#include "export/fields.h"

const char* const CsvHead[CsvCols + 1] = {"date_time", "local_time", "kind",  "mg_dl", "mmol_l",
                                          "insulin",   "units",      "grams", "event", "event_name",
                                          "meter",     "serial",     "clock"};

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

// A serial number is text from the file: one that a spreadsheet would take
// for a formula is kept as text by a leading apostrophe.
static std::string SheetText(const std::string& s)
{
    return !s.empty() && strchr("=+-@", s[0]) ? "'" + s : s;
}

std::string CsvHeader(int flags)
{
    int n = CsvCols + (flags & CsvClock ? 1 : 0);
    std::string h;
    for (int i = 0; i < n; ++i)
        h += (i ? "," : "") + std::string(CsvHead[i]);
    return h + "\r\n";
}

const char* ClockText(const ExportTime& t) { return t.trueTime ? "corrected" : "meter"; }

void CsvRow(const Reading& r, const ExportTime& t, int flags, std::string* out)
{
    std::string f[CsvCols + 1];
    f[0] = IsoTime(t);
    f[1] = SheetTime(t);
    f[2] = ReadingKindName(r.kind);
    if (r.hasValue) {
        f[3] = Num("%.0f", r.mgdl);
        f[4] = Num("%.1f", MmolOf(r));
    }
    f[5] = CsvField(InsulinColumn(r));
    if (r.hasAmount)
        (r.kind == RdCarb ? f[7] : f[6]) =
            Num(r.kind == RdCarb ? "%.0f" : AmountFormat(r), r.amount);
    if (r.event >= 0) {
        f[8] = std::to_string(r.event);
        f[9] = EventText(r.profile, r.event);
    }
    f[10] = MeterName(r.profile);
    f[11] = CsvField(SheetText(AsciiOnly(r.serial)));
    f[12] = ClockText(t);
    int n = CsvCols + (flags & CsvClock ? 1 : 0);
    for (int i = 0; i < n; ++i)
        *out += (i ? "," : "") + f[i];
    *out += "\r\n";
}
