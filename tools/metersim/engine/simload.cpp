// The simulated meter's readings: the built-in set and the two loadable
// forms (the meter's own text format and a raw dump file).
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/metersim.h"
#include "engine/simfmt.h"

// The date is worked out from a day number, so an offset may cross a month end without special
// care.
static SimReading At(int64_t day0, int dayOff, int h, int mi, int kind, int value, int event, bool high = false)
{
    SimReading r;
    SimCivilFromDays(day0 + dayOff, &r.year, &r.month, &r.day);
    r.hour = h;
    r.minute = mi;
    r.second = 0;
    r.kind = kind;
    r.value = value;
    r.event = event;
    r.high = high;
    return r;
}

// Fourteen days up to 03/29/96: three glucose readings a day with varied
// values and events, and a few of every other kind. The Profile also has
// insulin, bolus and carbohydrate records at the time of some readings.
void SimDefaultReadings(std::vector<SimReading>& out, int model)
{
    // The old contents of out are dropped, not added to. Day offset 0 is 16 March 1996 and offset
    // 13 is 29 March.
    out.clear();
    const int64_t d0 = SimDaysFromCivil(1996, 3, 16);
    static const int slotH[3] = {7, 12, 18};
    static const int slotEvt[3] = {1, 3, 5};
    // Each pass adds exactly one record, so the reading of day d and slot s sits at index d * 3 +
    // s. The companions further down find their reading by that index, so nothing may be inserted
    // before or between these 42.
    for (int d = 0; d < 14; d++) {
        for (int s = 0; s < 3; s++) {
            // Day 1, slot 2 gives (37 + 106) % 140 = 3, a value of 93, at minute (7 + 22) % 60 =
            // 29.
            int v = 90 + (d * 37 + s * 53) % 140;           // 90-229
            int mi = (d * 7 + s * 11) % 60;
            // Days 3, 7 and 11 have no event. On the others the slot's number goes up by one on
            // odd days, so slot 1 gives 3 on day 2 and 4 on day 1.
            int evt = (d % 4 == 3) ? 0 : slotEvt[s] + (d % 2);
            if (d == 5 && s == 2)
                out.push_back(At(d0, d, slotH[s], mi, SimGlucose, 0, 8, true));        // HIGH
            else if (d == 9 && s == 1)
                out.push_back(At(d0, d, slotH[s], mi, SimMeterErr, 143, 3));           // 143?
            else
                out.push_back(At(d0, d, slotH[s], mi, SimGlucose, v, evt));
        }
    }
    // These go after the regular readings whatever their time, so the list as a whole is not in
    // time order.
    out.push_back(At(d0, 2, 22, 10, SimGlucose, 48, 15));
    out.push_back(At(d0, 11, 23, 5, SimGlucose, 0, 12, true));
    out.push_back(At(d0, 0, 9, 0, SimCheckSol, 112, 0));
    out.push_back(At(d0, 7, 9, 15, SimCheckSol, 108, 0));
    out.push_back(At(d0, 3, 9, 30, SimCheckStrip, 130, 0));
    out.push_back(At(d0, 10, 9, 45, SimCheckStrip, 0, 0, true));
    // A value of -1 marks an error without a figure, as "?" does in the own text format.
    out.push_back(At(d0, 12, 21, 40, SimMeterErr, -1, 0));
    if (model == SimProfile) {
        // Companions of the readings at 07:mm on days 1, 4 and 8 and 12:mm on day 6.
        auto same = [&](int d, int s, int kind, int value, int event) {
            // This has to be a copy: push_back may move the vector's storage, which would leave a
            // reference dangling. The copy brings the date and time along, so same(1, 0, ...)
            // takes out[3] and lands on day 1 at 07:07.
            SimReading r = out[(size_t)(d * 3 + s)];
            r.kind = kind;
            r.value = value;
            r.event = event;
            r.high = false;
            out.push_back(r);
        };
        same(1, 0, SimInsulin, 12, 1);    // NPH
        same(1, 0, SimCarb, 45, 0);
        same(4, 0, SimInsulin, 8, 0);     // Reg.
        // A bolus is held in tenths of a unit, so that 2.5 fits an integer field as 25.
        same(4, 0, SimBolus, 25, 0);      // 2.5
        same(8, 0, SimInsulin, 20, 4);    // 70/30
        same(6, 1, SimCarb, 120, 0);
        same(6, 1, SimBolus, 40, 0);      // 4.0
    }
}

static std::string Trim(const std::string& s)
{
    // When the string is empty or all blanks both searches give npos, so that is tested before the
    // subtraction.
    size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

static std::string Upper(std::string s)
{
    // toupper is undefined for negative values other than EOF, hence the cast for characters above
    // 127.
    for (char& c : s)
        c = (char)toupper((unsigned char)c);
    return s;
}

// Returning false lets a caller report and give up in one return statement. err may be null when
// the caller does not want the text.
static bool Fail(std::string* err, int line, const std::string& why)
{
    if (err)
        *err = "line " + std::to_string(line) + ": " + why;
    return false;
}

// The whole string has to be used up, so "12x" fails, and an empty string is refused first because
// strtol would take it as 0. On failure *v keeps its old value.
static bool ParseInt(const std::string& s, int* v)
{
    if (s.empty())
        return false;
    char* end;
    long x = strtol(s.c_str(), &end, 10);
    if (*end)
        return false;
    *v = (int)x;
    return true;
}

// Own format: "YYYY-MM-DD HH:MM[:SS] KIND [VALUE] [EVENT]".
static bool ParseOwnLine(const std::string& text, SimReading* r, std::string* why)
{
    // Words that are not there leave their strings empty, and the checks below rely on that to
    // tell a missing value or event.
    std::istringstream in(text);
    std::string date, time, kind, value, event, extra;
    in >> date >> time >> kind >> value >> event >> extra;
    int y, mo, d, h, mi, s = 0;
    char c1, c2;
    // The trailing %c catches leftovers: "1996-03-16x" converts four items instead of three. The
    // count is tested first, so unset numbers are never looked at, and the month is known to be 1
    // to 12 before SimMonthDays is called.
    if (sscanf(date.c_str(), "%d-%d-%d%c", &y, &mo, &d, &c1) != 3 || y < 1900 || y > 2099 || mo < 1 || mo > 12 ||
        d < 1 || d > SimMonthDays(y, mo)) {
        *why = "bad date \"" + date + "\" (YYYY-MM-DD)";
        return false;
    }
    // With hours and minutes alone n is 2 and s keeps its 0. A fourth conversion means that
    // something follows the seconds.
    int n = sscanf(time.c_str(), "%d:%d:%d%c", &h, &mi, &s, &c2);
    if ((n != 2 && n != 3) || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59) {
        *why = "bad time \"" + time + "\" (HH:MM or HH:MM:SS)";
        return false;
    }
    *r = SimReading();
    r->year = y, r->month = mo, r->day = d, r->hour = h, r->minute = mi, r->second = s;
    // Kinds and the word HIGH are accepted in either case; value itself stays as typed for the
    // error messages.
    kind = Upper(kind);
    std::string v = Upper(value);
    if (kind == "GLUCOSE" || kind == "STRIP")
        r->kind = kind == "GLUCOSE" ? SimGlucose : SimCheckStrip;
    else if (kind == "CONTROL")
        r->kind = SimCheckSol;
    else if (kind == "ERROR")
        r->kind = SimMeterErr;
    else if (kind == "INSULIN")
        r->kind = SimInsulin;
    else if (kind == "BOLUS")
        r->kind = SimBolus;
    else if (kind == "CARB")
        r->kind = SimCarb;
    else {
        *why = "unknown kind \"" + kind + "\"";
        return false;
    }
    // HIGH sets only the flag and leaves the value at its default. For the other kinds the word
    // falls through to the number checks and is refused there.
    if (v == "HIGH" && (r->kind == SimGlucose || r->kind == SimCheckStrip)) {
        r->high = true;
    } else if (v == "?" && r->kind == SimMeterErr) {
        r->value = -1;
    } else if (r->kind == SimBolus) {
        char* end;
        double x = strtod(v.c_str(), &end);
        // The empty test is needed because strtod on an empty string stops at the terminator,
        // which would pass for a clean 0.
        if (v.empty() || *end || x < 0 || x > 99.9) {
            *why = "bad bolus \"" + value + "\" (units, 0-99.9)";
            return false;
        }
        // Rounding matters, since a decimal times ten may land just below the whole number and a
        // plain cast would lose a tenth.
        r->value = (int)lround(x * 10);
    } else {
        // A missing value ends here as an error too, because ParseInt refuses an empty string.
        int hi = r->kind == SimInsulin ? 99 : r->kind == SimCarb ? 199 : 999;
        if (!ParseInt(v, &r->value) || r->value < 0 || r->value > hi) {
            *why = "bad value \"" + value + "\" (0-" + std::to_string(hi) + ")";
            return false;
        }
    }
    // The event may be left out, and the default of SimReading then stands.
    if (!event.empty() && (!ParseInt(event, &r->event) || r->event < 0 || r->event > 15)) {
        *why = "bad event \"" + event + "\" (0-15)";
        return false;
    }
    if (!extra.empty()) {
        *why = "unexpected \"" + extra + "\"";
        return false;
    }
    return true;
}

// The quoted fields of a dump line, and what follows the last one.
static std::vector<std::string> Quoted(const std::string& s, size_t* after)
{
    std::vector<std::string> f;
    size_t i = 0;
    while (true) {
        size_t a = s.find('"', i);
        if (a == std::string::npos)
            break;
        // A quote without a partner ends the scan, so *after stays just behind the last complete
        // field. Blanks inside the quotes are kept, because the reading field depends on its
        // columns.
        size_t b = s.find('"', a + 1);
        if (b == std::string::npos)
            break;
        f.push_back(s.substr(a + 1, b - a - 1));
        i = b + 1;
    }
    *after = i;
    return f;
}

// A nonzero dateFmt means that the day comes before the month in the records' dates.
struct DumpFmt {
    int dateFmt = 0, units = 0;
};

// "hh:mm[:ss] [AM|PM]", blanks anywhere.
static bool ParseDumpTime(const std::string& t, int* h, int* mi, int* s)
{
    std::string u = Upper(t), digits;
    int part[3] = {0, 0, 0}, np = 0, nd = 0;
    size_t i = 0;
    // np counts the finished parts and nd the digits of the current one. For " 7:05 PM" the colon
    // closes part 0 with 7, the P stops the loop with part 1 at 5, and "PM" is left for the suffix
    // check. A colon with no digits before it also stops the loop and is then refused as a bad
    // suffix.
    for (; i < u.size() && np < 3; i++) {
        char c = u[i];
        if (c == ' ')
            continue;
        if (isdigit((unsigned char)c)) {
            part[np] = part[np] * 10 + (c - '0');
            nd++;
        } else if (c == ':' && nd) {
            np++, nd = 0;
        } else {
            break;
        }
    }
    // The last part has no colon behind it to count it.
    if (nd)
        np++;
    if (np < 2)
        return false;
    std::string rest = Trim(u.substr(i));
    int hh = part[0];
    if (rest.rfind("AM", 0) == 0 || rest.rfind("PM", 0) == 0) {
        if (hh > 12)
            return false;
        // The remainder turns 12 into 0 first, so 12 AM gives 0, 12 PM gives 12 and 7 PM gives 19.
        hh = hh % 12 + (rest[0] == 'P' ? 12 : 0);
    } else if (!rest.empty()) {
        return false;
    }
    if (hh > 23 || part[1] > 59 || part[2] > 59)
        return false;
    *h = hh, *mi = part[1], *s = part[2];
    return true;
}

static bool ParseDumpRecord(const std::string& line, const DumpFmt& f, SimReading* r, std::string* why)
{
    size_t after;
    std::string s = line;
    if (s.size() > 1 && (s[0] == 'P' || s[0] == 'I') && s[1] == ' ')
        s = s.substr(2);
    std::vector<std::string> q = Quoted(s, &after);
    // Fields 1, 2 and 3 are the date, time and reading; the first field is not looked at.
    if (q.size() < 4) {
        *why = "not a dump record";
        return false;
    }
    *r = SimReading();
    int a, b, c;
    char x;
    std::string date;
    // Dates may be padded with blanks, so " 3/ 5/96" is read as "3/5/96".
    for (char ch : q[1])
        if (ch != ' ')
            date += ch;
    if (sscanf(date.c_str(), "%d/%d/%d%c", &a, &b, &c, &x) != 3) {
        *why = "bad date \"" + q[1] + "\"";
        return false;
    }
    r->month = f.dateFmt ? b : a;
    r->day = f.dateFmt ? a : b;
    // Only the last two digits count, so 96 and 1996 come out the same, and SimFullYear supplies
    // the century.
    r->year = SimFullYear(c % 100);
    if (r->month < 1 || r->month > 12 || r->day < 1 || r->day > SimMonthDays(r->year, r->month)) {
        *why = "bad date \"" + q[1] + "\"";
        return false;
    }
    if (!ParseDumpTime(q[2], &r->hour, &r->minute, &r->second)) {
        *why = "bad time \"" + q[2] + "\"";
        return false;
    }
    // Event: after the comma that follows the fourth field.
    size_t p4 = 0;
    // Four complete fields were found above, so eight quotes exist and no search here can fail. p4
    // ends just behind the fourth field.
    for (int k = 0; k < 8; k++)   // past the eighth quote
        p4 = s.find('"', p4) + 1;
    if (p4 == 0 || p4 >= s.size() || s[p4] != ',') {
        *why = "no event number";
        return false;
    }
    // atoi stops at the first character that is no digit, so whatever follows the event number is
    // ignored.
    r->event = atoi(s.c_str() + p4 + 1);
    if (r->event < 0 || r->event > 15) {
        *why = "bad event number";
        return false;
    }
    const std::string rd = q[3];
    const std::string u = Upper(rd);
    if (u == " HIGH ") {
        r->kind = SimGlucose, r->high = true;
        return true;
    }
    // This has to come before the split into mark and value: "! " would be taken as the mark and
    // "HIGH" would then fail as a number.
    if (rd.rfind("! HIGH", 0) == 0) {
        r->kind = SimCheckStrip, r->high = true;
        return true;
    }
    // Two characters of mark and at least one of value are needed, which also makes val[0] below a
    // real character.
    if (rd.size() < 3) {
        *why = "bad reading \"" + rd + "\"";
        return false;
    }
    const std::string mark = rd.substr(0, 2), val = rd.substr(2);
    std::string num;
    bool err = false, dec = false;
    // Blanks are dropped, a decimal comma becomes a point, and a question mark ends the number:
    // "143?" leaves "143" with err set.
    for (char ch : val) {
        if (ch == ' ')
            continue;
        if (ch == '?')
            err = true;
        else if (!err)
            num += ch == ',' ? '.' : ch;
    }
    // The decimal sign has to be the third character of the value, as in " 5.5" or "12,3". The
    // length is tested first to keep the indexes in range.
    dec = val.size() >= 3 && (val[0] == ' ' || isdigit((unsigned char)val[0])) &&
          (val[1] == ' ' || isdigit((unsigned char)val[1])) && (val[2] == '.' || val[2] == ',');
    char* end;
    double v = num.empty() ? 0 : strtod(num.c_str(), &end);
    // end is set only when there was a number to convert, so num is tested before it.
    if (!num.empty() && *end) {
        *why = "bad reading \"" + rd + "\"";
        return false;
    }
    // Three kinds share this mark and are told apart by layout: "I  2.5" is a bolus of 25 tenths,
    // "I 045" with its leading 0 or 1 is 45 of carbohydrate, and "I  12" with a blank first is 12
    // of insulin.
    if (mark == "I ") {
        if (dec)
            r->kind = SimBolus, r->value = (int)lround(v * 10);
        else if (val[0] == '0' || val[0] == '1')
            r->kind = SimCarb, r->value = (int)lround(v);
        else
            r->kind = SimInsulin, r->value = (int)lround(v);
        return true;
    }
    if (mark == "  " || mark == "MM")
        r->kind = err ? SimMeterErr : SimGlucose;
    else if (mark == "C " || mark == "K ")
        r->kind = SimCheckSol;
    else if (mark == "! ")
        r->kind = SimCheckStrip;
    else {
        *why = "bad reading \"" + rd + "\"";
        return false;
    }
    // An error without digits gets -1. A decimal value or the MM mark means mmol/L, which is
    // multiplied by 18 to give mg/dL: 5.5 becomes 99.
    if (err && num.empty())
        r->value = -1;
    else
        r->value = (int)lround(dec || mark == "MM" ? v * 18 : v);
    return true;
}

static bool LoadDump(MeterSim& m, const std::vector<std::string>& lines, std::string* err)
{
    std::vector<SimReading> out;
    DumpFmt f;
    bool header = false;
    // Header settings go into this copy and records into out. The meter itself is changed only
    // after the last line has passed, so a failed load leaves it as it was.
    MeterSim probe = m;
    for (size_t i = 0; i < lines.size(); i++) {
        const std::string& l = lines[i];
        const int no = (int)i + 1;
        // Title lines are skipped only ahead of the header; after it, each line that is not blank
        // must be a record.
        if (!header && (l.rfind("TTL:", 0) == 0 || l == "PROFILE:"))
            continue;
        if (Trim(l).empty())
            continue;
        if (!header) {
            size_t after;
            std::vector<std::string> q = Quoted(l, &after);
            // Seven fields are required, though only the first five are used: serial number,
            // language, date form, time form and units.
            if (q.size() < 7)
                return Fail(err, no, "dump header with seven quoted fields expected");
            f.dateFmt = q[2].find("D.M.Y") != std::string::npos;
            f.units = Upper(q[4]).rfind("MMOL", 0) == 0;
            probe.serial = q[0].substr(0, 14);
            // Each language code letter is tried against the header's name for it. When none
            // matches, the meter's present language stays.
            for (const char* c = "0123456789ABCDEFGHJ"; *c; c++)
                if (Upper(SimLangCode(*c)) == Upper(q[1]))
                    probe.set.lang = *c;
            probe.set.dateFmt = f.dateFmt;
            probe.set.timeFmt = q[3].rfind("24", 0) == 0;
            probe.set.units = f.units;
            header = true;
            continue;
        }
        SimReading r;
        std::string why;
        if (!ParseDumpRecord(l, f, &r, &why))
            return Fail(err, no, why);
        out.push_back(r);
    }
    if (!header)
        return Fail(err, (int)lines.size(), "no dump header");
    std::reverse(out.begin(), out.end());   // dumps list the newest first
    m.serial = probe.serial;
    m.set = probe.set;
    m.readings = out;
    return true;
}

bool SimLoadReadings(MeterSim& m, const std::string& text, std::string* err)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string l;
    while (std::getline(in, l)) {
        // The file is read in binary, so lines may still end in a carriage return, which would
        // spoil the exact match with "PROFILE:" below.
        if (!l.empty() && l.back() == '\r')
            l.pop_back();
        lines.push_back(l);
    }
    // A raw dump: its first significant line is a title, meter or header line.
    for (const std::string& s : lines) {
        std::string t = Trim(s);
        if (t.empty() || t[0] == '#')
            continue;
        // Only the first line that is neither blank nor a # comment decides the form, which is why
        // the loop breaks after it. A quote is enough to tell a dump, since the own format has
        // none.
        if (s.rfind("TTL:", 0) == 0 || s == "PROFILE:" || s.find('"') != std::string::npos)
            return LoadDump(m, lines, err);
        break;
    }
    std::vector<SimReading> out;
    for (size_t i = 0; i < lines.size(); i++) {
        std::string t = Trim(lines[i]);
        if (t.empty() || t[0] == '#')
            continue;
        SimReading r;
        std::string why;
        if (!ParseOwnLine(t, &r, &why))
            return Fail(err, (int)i + 1, why);
        out.push_back(r);
    }
    // Reached only when each line was good, so an error keeps the old readings. Text without any
    // readings succeeds and empties the list; the serial number and settings stay as they are.
    m.readings = out;
    return true;
}

bool SimLoadReadingsFile(MeterSim& m, const std::string& path, std::string* err)
{
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        if (err)
            *err = path + ": " + strerror(errno);
        return false;
    }
    std::stringstream ss;
    // An empty file puts ss into a failed state, but str() still gives an empty string, so it
    // loads as no readings.
    ss << f.rdbuf();
    if (!SimLoadReadings(m, ss.str(), err)) {
        if (err)
            *err = path + ": " + *err;
        return false;
    }
    return true;
}
