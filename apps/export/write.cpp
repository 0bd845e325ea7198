// CSV and JSON texts of a loaded dump.
#include "export/write.h"

#include <cstdio>
#include <cstring>

#include "export/nightscout.h"

std::string IsoTime(const ExpRec& r)
{
    // The sign is printed on its own and the parts come from the absolute value: -12600 gives off
    // 12600, so 3 hours and 210 % 60 = 30 minutes, "-03:30".
    int off = r.offset < 0 ? -r.offset : r.offset;
    char buf[48];
    int n = snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", r.y, r.mo, r.d,
                     r.h, r.mi, r.s, r.offset < 0 ? '-' : '+', off / 3600, off / 60 % 60);
    // Offsets of whole minutes are the rule since 1972; older local mean
    // times keep their seconds.
    if (off % 60)
        snprintf(buf + n, sizeof buf - n, ":%02d", off % 60);
    return buf;
}

// The same local time as spreadsheets read it into a date and time cell.
static std::string SheetTime(const ExpRec& r)
{
    char buf[32];
    snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", r.y, r.mo, r.d, r.h, r.mi, r.s);
    return buf;
}

// Header fields come from the file: anything but printable ASCII becomes
// '?', so the output is always valid UTF-8.
static std::string Printable(const std::string& s)
{
    std::string o;
    for (char c : s)
        o += c >= ' ' && c <= '~' ? c : '?';
    return o;
}

// fmt must take exactly one double; a text over 31 characters would be cut.
static std::string Num(const char* fmt, double v)
{
    char buf[32];
    snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

static std::string CsvField(const std::string& s)
{
    // Quotes are added only where the field needs them, and a quote inside is doubled: a"b becomes
    // "a""b".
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
    // The empty test is needed: strchr also finds the terminating NUL, so without it an empty
    // serial would become a lone apostrophe.
    return !s.empty() && strchr("=+-@", s[0]) ? "'" + s : s;
}

static const char* MeterName(const ExpDump& dump)
{
    return dump.profile ? "Profile" : "One Touch 2";
}

std::string CsvHeader()
{
    // The names must stay in the order of the f[] indexes in CsvRows.
    return "date_time,local_time,kind,mg_dl,mmol_l,insulin,units,grams,event,event_name,meter,"
           "serial\r\n";
}

void CsvRows(const ExpDump& dump, std::string* out)
{
    // CsvField comes last so that the apostrophe SheetText may add falls inside the quotes.
    std::string serial = CsvField(SheetText(Printable(dump.serial)));
    for (const ExpRec& r : dump.recs) {
        std::string f[12];
        f[0] = IsoTime(r);
        f[1] = SheetTime(r);
        f[2] = ExpKindName(r.kind);
        if (r.hasGlucose) {
            f[3] = Num("%.0f", r.mgdl);
            f[4] = Num("%.1f", r.mmol);
        }
        if (r.kind == ExpInsulin)
            f[5] = CsvField(InsulinText(r.insulinType));
        if (r.kind == ExpBolus)
            f[5] = "Bolus";
        // A bolus is shown to a tenth of a unit, other insulin in whole units.
        if (r.hasUnits)
            f[6] = Num(r.kind == ExpBolus ? "%.1f" : "%.0f", r.units);
        if (r.hasGrams)
            f[7] = Num("%.0f", r.grams);
        // Event 0 fills its number and leaves the name empty; the -1 of insulin records leaves
        // both cells empty.
        if (r.event >= 0) {
            f[8] = std::to_string(r.event);
            f[9] = EventText(dump, r.event);
        }
        f[10] = MeterName(dump);
        f[11] = serial;
        for (int i = 0; i < 12; ++i)
            *out += (i ? "," : "") + f[i];
        *out += "\r\n";
    }
}

std::string CsvText(const ExpDump& dump)
{
    std::string out = CsvHeader();
    CsvRows(dump, &out);
    return out;
}

static std::string JsonStr(const std::string& s)
{
    std::string o = "\"";
    // Printable has already turned control characters into '?', so only the quote and the
    // backslash still need escaping.
    for (char c : Printable(s)) {
        if (c == '"' || c == '\\')
            o += '\\';
        o += c;
    }
    return o + "\"";
}

void JsonAdd(const ExpDump& dump, JsonParts* parts)
{
    std::string device = MeterName(dump);
    if (!dump.serial.empty())
        device += " " + dump.serial;
    device = JsonStr(device);
    std::string& entries = parts->entries;
    std::string& treatments = parts->treatments;
    // NsTimes returns a copy with the seconds spread, so these times can differ from the CSV's
    // while dump stays as it was.
    for (const ExpRec& r : NsTimes(dump)) {
        std::string when = JsonStr(IsoTime(r));
        int kind = NsKindOf(r);
        if (kind == NsEntry) {
            // The separator depends on the text gathered so far, not on this dump, so the items of
            // several dumps join into one list.
            entries += entries.empty() ? "\n" : ",\n";
            // "date" is in milliseconds, hence the seconds times 1000; utc is 64 bits wide, so the
            // product fits.
            entries += "{\"type\":\"mbg\",\"mbg\":" + Num("%.0f", r.mgdl) +
                       ",\"date\":" + std::to_string(r.utc * 1000) + ",\"dateString\":" + when +
                       ",\"device\":" + device + "}";
        } else if (kind == NsLeftOut) {
            ++parts->leftOut[r.kind];
        } else {
            treatments += treatments.empty() ? "\n" : ",\n";
            treatments +=
                std::string("{\"eventType\":\"") + NsEventType(kind) + "\",\"created_at\":" + when;
            // Only a correction carries "insulin"; a note has its units in the notes text. %.10g
            // drops needless zeros: 1.5 stays 1.5 and 12.0 becomes 12.
            if (kind == NsCorrection)
                treatments += ",\"insulin\":" + Num("%.10g", r.units);
            if (kind == NsCarbs)
                treatments += ",\"carbs\":" + Num("%.10g", r.grams);
            if (kind != NsCarbs)
                treatments += ",\"notes\":" + JsonStr(NsNotes(r));
            treatments += ",\"enteredBy\":\"glytab-export\"}";
        }
    }
}

std::string JsonDoc(const JsonParts& parts, std::string* left)
{
    left->clear();
    // Runs to ExpCarb, the last kind, just as leftOut is sized; a kind added after it must change
    // both.
    for (int k = 0; k <= ExpCarb; ++k)
        if (parts.leftOut[k])
            *left += (left->empty() ? "" : ", ") + std::to_string(parts.leftOut[k]) + " " +
                     ExpKindName(k);
    const std::string& entries = parts.entries;
    const std::string& treatments = parts.treatments;
    // Each list gets a line end before its "]" only when it has items, so an empty one is plain
    // "[]".
    return "{\"entries\":[" + entries + (entries.empty() ? "" : "\n") + "],\"treatments\":[" +
           treatments + (treatments.empty() ? "" : "\n") + "]}\n";
}

std::string JsonText(const ExpDump& dump, std::string* left)
{
    JsonParts parts;
    JsonAdd(dump, &parts);
    return JsonDoc(parts, left);
}
