// Reading a raw dump file as the program's dump menu does (title and
// meter lines, the header, then record lines), with the program's header
// and record parsers and its checksum check, into export records.
#include "export/load.h"

#include <cerrno>
#include <cmath>
#include <cstring>

#include "dump/dumpline.h"
#include "dump/isdump.h"
#include "dump/fields.h"
#include "export/zone.h"
#include "graph/recrow.h"
#include "select/events.h"

// The names stand in ExpKind's order and the kind is the index with no range check, so a kind
// added to the enum needs its name at the same place here.
const char* ExpKindName(int kind)
{
    static const char* const names[] = {"glucose",          "check-solution", "check-strip",
                                        "check-strip-high", "meter-error",    "high",
                                        "insulin",          "bolus",          "carbohydrate"};
    return names[kind];
}

std::string InsulinText(int type)
{
    if (type >= 0 && type < 12)
        return InsulinNames[type];
    return "type " + std::to_string(type);
}

const char* EventText(const ExpDump& dump, int event)
{
    // The whole && chain is the condition, so event 0, the -1 of insulin records and a dump
    // without the PROFILE: line all give "".
    return dump.profile && event > 0 && event < 16 ? EvtNames[event].name : "";
}

// One line without its LF or CR LF; false at the end of the file.
bool ReadTextLine(FILE* in, std::string* line)
{
    line->clear();
    int c;
    bool got = false;
    while ((c = getc(in)) != EOF) {
        got = true;
        if (c == '\n')
            break;
        line->push_back(char(c));
    }
    // c still holds the last character read, so a CR goes only when an LF followed it; a CR that
    // ends an unfinished last line stays.
    if (!line->empty() && line->back() == '\r' && c == '\n')
        line->pop_back();
    // got decides, not the text: an empty line gives true, while the end right after a final LF
    // gives false and so adds no extra line.
    return got;
}

static std::string Trimmed(const char* t)
{
    std::string s(t);
    size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// Keeps the value as given in its own unit and converts the other: 5.5 mmol/l gives 99 mg/dl,
// while 100 mg/dl gives 5.555..., left for the writers to round.
static void SetGlucose(ExpRec* r, double value, bool mmol)
{
    r->hasGlucose = true;
    if (mmol) {
        r->mmol = value;
        r->mgdl = std::round(value * 18);
    } else {
        r->mgdl = value;
        r->mmol = value / 18;
    }
}

// A meter error's number is the one read before the '?', when there is one.
static void MeterErrValue(ExpRec* r, const DumpRec& dr)
{
    if (dr.Kind != KindGlucose && dr.Kind != KindCheckSol && dr.Kind != KindCheckStrip)
        return;
    const char* v = dr.Reading + 2;
    const char* q = strchr(v, '?');
    bool digit = false;
    for (const char* p = v; p < q; ++p)
        digit = digit || (*p >= '0' && *p <= '9');
    if (digit)
        SetGlucose(r, dr.Value, dr.Reading[0] == 'M' || DecimalForm(v));
}

// The record just parsed, whose ParseDumpLine result is res.
static void FillRec(ExpRec* r, int res, const DumpRec& dr)
{
    // LoadDumpLines hands in an ExpRec with nothing but its line set, so each field LoadRec has
    // not filled must get a value here, even those the kind does not use.
    r->hasGlucose = r->hasUnits = r->hasGrams = false;
    r->mgdl = r->mmol = r->units = r->grams = 0;
    r->insulinType = -1;
    r->event = dr.Event;
    // The parse result is tested before the kind: an error record can still have a glucose kind,
    // and would otherwise be exported as a plain reading.
    if (res == DlHigh) {
        r->kind = ExpHigh;
    } else if (res == DlStripHigh) {
        r->kind = ExpStripHigh;
    } else if (res == DlMeterErr) {
        r->kind = ExpMeterErr;
        MeterErrValue(r, dr);
    } else if (dr.Kind == KindInsulin) {
        r->kind = ExpInsulin;
        // For insulin the parser's Event field holds the type; event becomes -1 so that the
        // writers leave the event cells empty.
        r->insulinType = dr.Event;
        r->event = -1;
        r->hasUnits = true;
        r->units = dr.Value;
    } else if (dr.Kind == KindBolus) {
        r->kind = ExpBolus;
        r->hasUnits = true;
        r->units = dr.Value;
    } else if (dr.Kind == KindCarb) {
        r->kind = ExpCarb;
        r->hasGrams = true;
        r->grams = dr.Value;
    } else {
        r->kind = dr.Kind == KindCheckSol     ? ExpCheckSol
                  : dr.Kind == KindCheckStrip ? ExpCheckStrip
                                              : ExpGlucose;
        SetGlucose(r, dr.Value, res == DlDecimal);
    }
}

// One record line of a dump of line letter letter; false, with why, when
// it is left out.
static bool LoadRec(const std::string& line, char letter, int order, ExpRec* r, std::string* why)
{
    const char* text = line.c_str();
    char detail[sizeof CksumDetail];
    // The checksum comes before the parse, so a damaged line is reported as that and none of its
    // fields are used.
    if (CheckLineSum(text, int(strlen(text)), 1, letter, detail)) {
        *why = std::string("checksum doesn't match: ") + detail;
        return false;
    }
    DumpRec dr{};
    int res = ParseDumpLine(text, {}, &dr);
    if (res == DlBad) {
        *why = "bad dump line";
        return false;
    }
    if (!ReadDate(dr.Date, order, &r->y, &r->mo, &r->d)) {
        *why = std::string("bad date \"") + dr.Date + "\"";
        return false;
    }
    if (!ReadTime(dr.Time, &r->h, &r->mi, &r->s)) {
        *why = std::string("bad time \"") + dr.Time + "\"";
        return false;
    }
    LocalToUtc(r->y, r->mo, r->d, r->h, r->mi, r->s, &r->utc, &r->offset);
    FillRec(r, res, dr);
    return true;
}

int LoadDumpLines(const std::vector<std::string>& lines, int order, bool count, ExpDump* dump,
                  std::string* why)
{
    dump->profile = false;
    dump->serial.clear();
    dump->recs.clear();
    dump->errors.clear();

    size_t n = 0;
    bool haveHdr = false;
    // The ++n still runs after the header is found, so n ends one past its index, which is both
    // the header's line number and the index of the first record. With one TTL: line before it,
    // the header is lines[1], n is 2 and the records start at lines[2].
    for (; !haveHdr && n < lines.size(); ++n) {
        const std::string& line = lines[n];
        if (line.compare(0, 4, "TTL:") == 0)
            continue;
        if (line == "PROFILE:") {
            dump->profile = true;
            continue;
        }
        haveHdr = true;
    }
    if (!haveHdr) {
        *why = "no dump header line";
        return LoadFailed;
    }
    // the line letters of the two dump commands, "DMI" and "DMP"
    char letter = dump->profile ? 'I' : 'P';
    const char* hdr = lines[n - 1].c_str();
    if (!IsDumpHeader(hdr, letter)) {
        *why = "not a dump file";
        return LoadFailed;
    }
    char detail[sizeof CksumDetail];
    if (CheckLineSum(hdr, int(strlen(hdr)), 0, letter, detail)) {
        *why = std::to_string(n) + ": checksum doesn't match for the header: " + detail;
        return LoadFailed;
    }
    DumpHdrRec h{};
    if (!ReadDumpHdr(hdr, &h)) {
        *why = std::to_string(n) + ": bad dump header line";
        return LoadFailed;
    }
    // The caller's order wins; the header's date format is looked at only when none was given.
    if (order == OrderNone)
        order = HdrDateOrder(h.DateFmt);
    if (order == OrderNone) {
        *why = std::to_string(n) + ": the header's date format \"" + h.DateFmt +
               "\" is neither M.D.Y nor D.M.Y: give --date-order";
        return LoadFailed;
    }
    dump->serial = Trimmed(h.SerialNo);
    int expected = h.Expected, found = 0;

    dump->recs.reserve(lines.size() - n);
    for (; n < lines.size(); ++n) {
        // Counted before the line is checked, so a line left out does not also upset the count: 3
        // expected and 3 lines, one of them bad, give one error, not two.
        ++found;
        ExpRec r;
        r.line = int(n + 1);
        std::string bad;
        if (LoadRec(lines[n], letter, order, &r, &bad))
            dump->recs.push_back(r);
        else
            dump->errors.push_back({int(n + 1), bad});
    }
    if (count && found != expected)
        dump->errors.push_back({0, "dump length incorrect: " + std::to_string(expected) +
                                       " records expected, " + std::to_string(found) +
                                       " in the file"});
    return dump->errors.empty() ? LoadOk : LoadPartial;
}

int LoadDump(FILE* in, int order, ExpDump* dump, std::string* why)
{
    std::vector<std::string> lines;
    std::string line;
    while (ReadTextLine(in, &line))
        lines.push_back(line);
    // getc returns EOF for a read error too, so only ferror tells it from the end. The dump is
    // cleared here because LoadDumpLines, which does that otherwise, is not reached.
    if (ferror(in)) {
        dump->profile = false;
        dump->serial.clear();
        dump->recs.clear();
        dump->errors.clear();
        *why = std::string("read error: ") + strerror(errno);
        return LoadFailed;
    }
    return LoadDumpLines(lines, order, true, dump, why);
}
