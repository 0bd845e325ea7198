// The simulated meter's readings: the built-in set and the two loadable
// forms (the meter's own text format and a raw dump file).
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/metersim.h"
#include "engine/simfmt.h"

// Produces the list of readings a meter holds, from a fixed built-in schedule or from text.
// SimLoadReadingsFile reads a bounded file and passes its text to SimLoadReadings, whose first
// significant line decides between the dump parser and the line-by-line text parser. Both collect
// into a local list and assign to the meter only after the last line has passed, so a failed load
// leaves the meter as it was. Error texts grow on the way out: the line parser gives the reason,
// Fail the line number, and the file function the path.
static SimReading At(int64_t day0, int dayOff, int h, int mi, int kind, int value, int event,
                     bool high = false)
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
    out.clear();
    const int64_t d0 = SimDaysFromCivil(1996, 3, 16);
    static const int slotH[3] = {7, 12, 18};
    static const int slotEvt[3] = {1, 3, 5};
    // This loop must run first and push exactly one reading per slot, because same() below finds a
    // reading at index d * 3 + s.
    for (int d = 0; d < 14; d++) {
        for (int s = 0; s < 3; s++) {
            int v = 90 + (d * 37 + s * 53) % 140; // 90-229
            int mi = (d * 7 + s * 11) % 60;
            // Days 3, 7 and 11 have no event; the other odd days use the next number, so slot 0
            // gives 1 on day 0 and 2 on day 1.
            int evt = (d % 4 == 3) ? 0 : slotEvt[s] + (d % 2);
            if (d == 5 && s == 2)
                out.push_back(At(d0, d, slotH[s], mi, SimGlucose, 0, 8, true)); // HIGH
            else if (d == 9 && s == 1)
                out.push_back(At(d0, d, slotH[s], mi, SimMeterErr, 143, 3)); // 143?
            else
                out.push_back(At(d0, d, slotH[s], mi, SimGlucose, v, evt));
        }
    }
    out.push_back(At(d0, 2, 22, 10, SimGlucose, 48, 15));
    out.push_back(At(d0, 11, 23, 5, SimGlucose, 0, 12, true));
    out.push_back(At(d0, 0, 9, 0, SimCheckSol, 112, 0));
    out.push_back(At(d0, 7, 9, 15, SimCheckSol, 108, 0));
    out.push_back(At(d0, 3, 9, 30, SimCheckStrip, 130, 0));
    out.push_back(At(d0, 10, 9, 45, SimCheckStrip, 0, 0, true));
    out.push_back(At(d0, 12, 21, 40, SimMeterErr, -1, 0));
    if (model == SimProfile) {
        // Companions of the readings at 07:mm on days 1, 4 and 8 and 12:mm on day 6.
        auto same = [&](int d, int s, int kind, int value, int event) {
            // A copy, so the reading itself stays unchanged. same(6, 1, ...) takes index 19, day 6
            // at 12:53. The companion has the same time, and in a dump it comes before the
            // original because SimDumpOrder reverses ties.
            SimReading r = out[(size_t)(d * 3 + s)];
            r.kind = kind;
            r.value = value;
            r.event = event;
            r.high = false;
            out.push_back(r);
        };
        same(1, 0, SimInsulin, 12, 1); // NPH
        same(1, 0, SimCarb, 45, 0);
        same(4, 0, SimInsulin, 8, 0);  // Reg.
        same(4, 0, SimBolus, 25, 0);   // 2.5
        same(8, 0, SimInsulin, 20, 4); // 70/30
        same(6, 1, SimCarb, 120, 0);
        same(6, 1, SimBolus, 40, 0); // 4.0
    }
}

static std::string Trim(const std::string& s)
{
    size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

static std::string Upper(std::string s)
{
    for (char& c : s)
        c = (char)toupper((unsigned char)c);
    return s;
}

static bool Fail(std::string* err, int line, const std::string& why)
{
    if (err)
        *err = "line " + std::to_string(line) + ": " + why;
    return false;
}

// At most `max` decimal digits from s[*i] on; false when there are none or
// more (a longer number would not fit the field it is read for).
static bool Digits(const std::string& s, size_t* i, int max, int* v)
{
    // On success *i is left at the first character after the digits, where the caller goes on.
    // With no digits *v becomes 0; with too many it is not written.
    int n = 0, x = 0;
    for (; *i < s.size() && isdigit((unsigned char)s[*i]); ++*i)
        if (++n > max)
            return false;
        else
            x = x * 10 + (s[*i] - '0');
    *v = x;
    return n > 0;
}

// "a<sep>b<sep>c...": `n` numbers of at most max[k] digits, nothing else.
static bool Fields(const std::string& s, char sep, int n, const int* max, int* out)
{
    size_t i = 0;
    // Each number but the first needs a separator before it, and the end check refuses anything
    // left over. max is an upper bound, so 1996-3-6 also passes as a date. On failure out may be
    // partly filled.
    for (int k = 0; k < n; k++) {
        if (k && (i >= s.size() || s[i++] != sep))
            return false;
        if (!Digits(s, &i, max[k], &out[k]))
            return false;
    }
    return i == s.size();
}

// A whole number of at most nine digits: it fits an int, and every range
// checked after it is far smaller.
static bool ParseInt(const std::string& s, int* v)
{
    size_t i = 0;
    return Digits(s, &i, 9, v) && i == s.size();
}

// Own format: "YYYY-MM-DD HH:MM[:SS] KIND [VALUE] [EVENT]".
static bool ParseOwnLine(const std::string& text, SimReading* r, std::string* why)
{
    std::istringstream in(text);
    std::string date, time, kind, value, event, extra;
    in >> date >> time >> kind >> value >> event >> extra;
    static const int dateMax[3] = {4, 2, 2}, timeMax[3] = {2, 2, 2};
    int ymd[3], hms[3] = {0, 0, 0};
    if (!Fields(date, '-', 3, dateMax, ymd) || ymd[0] < 1900 || ymd[0] > 2099 || ymd[1] < 1 ||
        ymd[1] > 12 || ymd[2] < 1 || ymd[2] > SimMonthDays(ymd[0], ymd[1])) {
        *why = "bad date \"" + date + "\" (YYYY-MM-DD)";
        return false;
    }
    // The two-part form is tried first. For 08:30 the seconds keep the 0 of the initializer; for
    // 08:30:15 the first try fails at its end check and the second fills all three.
    if ((!Fields(time, ':', 2, timeMax, hms) && !Fields(time, ':', 3, timeMax, hms)) ||
        hms[0] > 23 || hms[1] > 59 || hms[2] > 59) {
        *why = "bad time \"" + time + "\" (HH:MM or HH:MM:SS)";
        return false;
    }
    const int y = ymd[0], mo = ymd[1], d = ymd[2], h = hms[0], mi = hms[1], s = hms[2];
    *r = SimReading();
    r->year = y, r->month = mo, r->day = d, r->hour = h, r->minute = mi, r->second = s;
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
    // A HIGH reading keeps the value 0. For the other kinds the word falls through to the number
    // tests, which refuse it.
    if (v == "HIGH" && (r->kind == SimGlucose || r->kind == SimCheckStrip)) {
        r->high = true;
    } else if (v == "?" && r->kind == SimMeterErr) {
        r->value = -1;
    } else if (r->kind == SimBolus) {
        char* end;
        double x = strtod(v.c_str(), &end);
        // strtod takes nothing from an empty text and leaves end at the terminator, so emptiness
        // needs its own test. The range is checked before lround: 2.5 becomes 25, and the largest
        // value, 99.9, becomes 999.
        if (v.empty() || *end || !(x >= 0 && x <= 99.9)) { // NaN too
            *why = "bad bolus \"" + value + "\" (units, 0-99.9)";
            return false;
        }
        r->value = (int)lround(x * 10);
    } else {
        int hi = r->kind == SimInsulin ? 99 : r->kind == SimCarb ? 199 : 999;
        if (!ParseInt(v, &r->value) || r->value < 0 || r->value > hi) {
            *why = "bad value \"" + value + "\" (0-" + std::to_string(hi) + ")";
            return false;
        }
    }
    // The event is optional and stays 0 without one. Words are taken by position, so an event can
    // only follow a value.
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
        size_t b = s.find('"', a + 1);
        if (b == std::string::npos)
            break;
        f.push_back(s.substr(a + 1, b - a - 1));
        i = b + 1;
    }
    *after = i;
    return f;
}

// The header settings that change how a record is read. The time format is not among them, since
// ParseDumpTime tells it from the AM or PM in the field itself.
struct DumpFmt {
    int dateFmt = 0, units = 0;
};

// "hh:mm[:ss] [AM|PM]", blanks anywhere.
static bool ParseDumpTime(const std::string& t, int* h, int* mi, int* s)
{
    std::string u = Upper(t), digits;
    // np counts finished parts and nd the digits of the current one. For " 8:30:00 PM" the colons
    // close 8 and 30, the blank is skipped, and P stops the loop with nd = 2, so the seconds are
    // counted after it. rest is then "PM" and the hour 8 % 12 + 12 = 20.
    int part[3] = {0, 0, 0}, np = 0, nd = 0;
    size_t i = 0;
    for (; i < u.size() && np < 3; i++) {
        char c = u[i];
        if (c == ' ')
            continue;
        if (isdigit((unsigned char)c)) {
            if (++nd > 2)
                return false;
            part[np] = part[np] * 10 + (c - '0');
        } else if (c == ':' && nd) {
            np++, nd = 0;
        } else {
            break;
        }
    }
    if (nd)
        np++;
    if (np < 2)
        return false;
    std::string rest = Trim(u.substr(i));
    int hh = part[0];
    if (rest.rfind("AM", 0) == 0 || rest.rfind("PM", 0) == 0) {
        if (hh > 12)
            return false;
        hh = hh % 12 + (rest[0] == 'P' ? 12 : 0);
    } else if (!rest.empty()) {
        return false;
    }
    if (hh > 23 || part[1] > 59 || part[2] > 59)
        return false;
    *h = hh, *mi = part[1], *s = part[2];
    return true;
}

static bool ParseDumpRecord(const std::string& line, const DumpFmt& f, SimReading* r,
                            std::string* why)
{
    size_t after;
    std::string s = line;
    if (s.size() > 1 && (s[0] == 'P' || s[0] == 'I') && s[1] == ' ')
        s = s.substr(2);
    std::vector<std::string> q = Quoted(s, &after);
    // The fields are weekday, date, time and reading. The weekday is neither checked nor kept, as
    // SimDumpLines derives it from the date.
    if (q.size() < 4) {
        *why = "not a dump record";
        return false;
    }
    *r = SimReading();
    static const int dateMax[3] = {2, 2, 4};
    int abc[3];
    std::string date;
    for (char ch : q[1])
        if (ch != ' ')
            date += ch;
    if (!Fields(date, '/', 3, dateMax, abc)) {
        *why = "bad date \"" + q[1] + "\"";
        return false;
    }
    const int a = abc[0], b = abc[1], c = abc[2];
    r->month = f.dateFmt ? b : a;
    r->day = f.dateFmt ? a : b;
    // c % 100 puts years of two and four digits through the same rule: 96 and 1996 both give 1996.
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
    // Quoted found four complete fields, so eight quotes exist and p4 ends just past the last of
    // them, where the comma must be.
    for (int k = 0; k < 8; k++) // past the eighth quote
        p4 = s.find('"', p4) + 1;
    if (p4 == 0 || p4 >= s.size() || s[p4] != ',') {
        *why = "no event number";
        return false;
    }
    size_t ev = s.find_first_not_of(' ', p4 + 1);
    // Parsing stops after the event number, so a checksum behind it is neither required nor
    // compared.
    if (ev == std::string::npos || !Digits(s, &ev, 2, &r->event) || r->event > 15) {
        *why = "bad event number";
        return false;
    }
    const std::string rd = q[3];
    const std::string u = Upper(rd);
    // The HIGH texts are matched before the two-character marker is split off, since " HIGH "
    // would give the marker " H".
    if (u == " HIGH ") {
        r->kind = SimGlucose, r->high = true;
        return true;
    }
    if (rd.rfind("! HIGH", 0) == 0) {
        r->kind = SimCheckStrip, r->high = true;
        return true;
    }
    if (rd.size() < 3) {
        *why = "bad reading \"" + rd + "\"";
        return false;
    }
    const std::string mark = rd.substr(0, 2), val = rd.substr(2);
    std::string num;
    bool err = false, dec = false;
    for (char ch : val) {
        if (ch == ' ')
            continue;
        if (ch == '?')
            err = true;
        else if (!err)
            num += ch == ',' ? '.' : ch;
    }
    // A separator in the third value column marks mmol/L or a bolus. The C and ! markers are the
    // same in both units, so this is what tells "C 112 " from "C  6.2 ".
    dec = val.size() >= 3 && (val[0] == ' ' || isdigit((unsigned char)val[0])) &&
          (val[1] == ' ' || isdigit((unsigned char)val[1])) && (val[2] == '.' || val[2] == ',');
    char* end;
    // Digits and a point only, and no more than a reading field holds, so
    // that the rounding below stays in range.
    double v = num.empty() ? 0 : strtod(num.c_str(), &end);
    // end is set only when num is not empty, so that is tested first. The character test is needed
    // because strtod also accepts exponents, hex and inf.
    if (!num.empty() &&
        (*end || num.find_first_not_of("0123456789.") != std::string::npos || !(v <= 999))) {
        *why = "bad reading \"" + rd + "\"";
        return false;
    }
    // The most each kind's field shows, as in the text format.
    auto within = [&](int hi) {
        if (r->value <= hi)
            return true;
        *why = "bad reading \"" + rd + "\"";
        return false;
    };
    if (mark == "I ") {
        // The bolus test comes first, as "I 12.5 " also starts with 1. Without a separator, "I 045
        // " is 45 grams of carbohydrate and "I  45 " is 45 units of insulin.
        if (dec)
            r->kind = SimBolus, r->value = (int)lround(v * 10);
        else if (val[0] == '0' || val[0] == '1')
            r->kind = SimCarb, r->value = (int)lround(v);
        else
            r->kind = SimInsulin, r->value = (int)lround(v);
        return within(r->kind == SimBolus ? 999 : r->kind == SimCarb ? 199 : 99);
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
    // mmol/L goes back to mg/dL at 18 to one, rounded: "MM 7.4 " gives 133.2 and so 133, even if
    // the dumped reading was 134; dumped again in mmol/L it still shows 7.4. The limit of 999
    // applies after the conversion, and -1 passes it.
    if (err && num.empty())
        r->value = -1;
    else
        r->value = (int)lround(dec || mark == "MM" ? v * 18 : v);
    return within(999);
}

static bool LoadDump(MeterSim& m, const std::vector<std::string>& lines, std::string* err)
{
    std::vector<SimReading> out;
    DumpFmt f;
    bool header = false;
    // Starts as a copy of m, so settings the header does not give, such as beeper and punct, keep
    // their values when set is assigned as a whole at the end.
    MeterSim probe = m;
    for (size_t i = 0; i < lines.size(); i++) {
        const std::string& l = lines[i];
        const int no = (int)i + 1;
        if (!header && (l.rfind("TTL:", 0) == 0 || l == "PROFILE:"))
            continue;
        if (Trim(l).empty())
            continue;
        if (!header) {
            size_t after;
            std::vector<std::string> q = Quoted(l, &after);
            // SimDumpLines writes these as serial number, language, date format, time format,
            // units, marker and "0000". The last two and the announced record count are not used,
            // so a dump with fewer records than announced still loads.
            if (q.size() < 7)
                return Fail(err, no, "dump header with seven quoted fields expected");
            f.dateFmt = q[2].find("D.M.Y") != std::string::npos;
            f.units = Upper(q[4]).rfind("MMOL", 0) == 0;
            probe.serial = q[0].substr(0, 14);
            // A language text that matches no code leaves the meter's present language.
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
    std::reverse(out.begin(), out.end()); // dumps list the newest first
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
        // getline splits at LF, so the CR of a CR LF file is still there and would defeat the
        // exact comparison with PROFILE: below.
        if (!l.empty() && l.back() == '\r')
            l.pop_back();
        lines.push_back(l);
    }
    // A raw dump: its first significant line is a title, meter or header line.
    for (const std::string& s : lines) {
        std::string t = Trim(s);
        if (t.empty() || t[0] == '#')
            continue;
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
    // Text with nothing but blank lines and # comments succeeds and leaves the meter without
    // readings. Unlike a dump, this form does not change the serial number or settings.
    m.readings = out;
    return true;
}

// Only a regular file: a device or a FIFO may never end (/dev/zero) or
// never begin. Opened without blocking, then checked on the descriptor.
static bool ReadBounded(const std::string& path, std::string* text, std::string* err)
{
    auto fail = [&](const std::string& why) {
        if (err)
            *err = path + ": " + why;
        return false;
    };
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return fail(strerror(errno));
    struct stat st;
    // fstat asks about the open descriptor, so type and size belong to the file that is read even
    // if the path is replaced meanwhile.
    bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    // the size again as it is read: the file may grow meanwhile
    bool fits = regular && (uint64_t)st.st_size <= SimReadingsFileMax;
    char buf[65536];
    ssize_t n = 0;
    // fits is tested before read, so nothing is read from a file that is not regular and n stays
    // 0. After the loop a negative n means that a read failed.
    while (fits && (n = read(fd, buf, sizeof buf)) != 0) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        text->append(buf, (size_t)n);
        fits = text->size() <= SimReadingsFileMax;
    }
    // Saved before close, which may change errno.
    int readErr = errno;
    close(fd);
    if (!regular)
        return fail("not a regular file");
    if (!fits)
        return fail("larger than 1 MiB, more than any dump file holds");
    if (n < 0)
        return fail(strerror(readErr));
    return true;
}

bool SimLoadReadingsFile(MeterSim& m, const std::string& path, std::string* err)
{
    std::string text;
    if (!ReadBounded(path, &text, err))
        return false;
    if (!SimLoadReadings(m, text, err)) {
        if (err)
            *err = path + ": " + *err;
        return false;
    }
    return true;
}
