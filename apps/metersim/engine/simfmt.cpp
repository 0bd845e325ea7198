// Text formats of the simulated meter: calendar, languages, idle texts,
// status item texts, dump lines and checksums.
#include "engine/simfmt.h"

#include <algorithm>
#include <cstdio>

// Turns the meter's settings and stored readings into the exact text that goes on the wire. Dates
// pass through a count of days since 1970-01-01, which gives the weekday and the sort key.
// SimDumpLines does the main work: it picks the formats, takes the readings from SimDumpOrder,
// builds each line from the field functions, pads it if a fault asks for that, and has
// SimWithCksum add the checksum last. The functions take the meter by const reference and keep no
// state between calls.
int64_t SimDaysFromCivil(int y, int m, int d)
{
    // Years are counted from March, so January and February belong to the year before and the leap
    // day falls at the end. For 1996-03-16, era is 4, yoe 396, doy 15 and doe 144651; 4 * 146097 +
    // 144651 - 719468 gives day 9571.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = (unsigned)(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + (int64_t)doe - 719468;
}

void SimCivilFromDays(int64_t z, int* y, int* m, int* d)
{
    z += 719468;
    // Rounds towards minus infinity, so doe stays in 0-146096 for negative z too.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = (unsigned)(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    *d = (int)(doy - (153 * mp + 2) / 5 + 1);
    *m = (int)(mp < 10 ? mp + 3 : mp - 9);
    *y = (int)(yoe + era * 400) + (*m <= 2);
}

int SimWeekday(int64_t days)
{
    // days % 7 is -6 to 6, and adding 11 (7, plus 4 for Thursday) keeps the sum positive for dates
    // before 1970. Day 9571 leaves 2, and 13 % 7 = 6 is Saturday.
    return (int)(((days % 7) + 11) % 7); // 1970-01-01 was a Thursday
}

int SimMonthDays(int y, int m)
{
    static const int md[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12)
        return 0;
    if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0))
        return 29;
    return md[m - 1];
}

int SimFullYear(int yy) { return yy >= 84 ? 1900 + yy : 2000 + yy; }

SimTime SimTimeFromSecs(int64_t secs)
{
    // Rounds down before 1970 too, so rem stays in 0-86399: -1 becomes day -1 with rem 86399,
    // which is 23:59:59.
    int64_t days = secs >= 0 ? secs / 86400 : -((-secs + 86399) / 86400);
    int64_t rem = secs - days * 86400;
    SimTime t;
    SimCivilFromDays(days, &t.year, &t.month, &t.day);
    t.hour = (int)(rem / 3600);
    t.minute = (int)(rem / 60 % 60);
    t.second = (int)(rem % 60);
    t.weekday = SimWeekday(days);
    return t;
}

int64_t SimSecsFromTime(const SimTime& t)
{
    return SimDaysFromCivil(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 +
           t.second;
}

// The One Touch II knows the first nine; its display texts are whole
// lines of six or seven characters. The Profile's texts begin with the
// prefix its program looks for.
static const SimLang Langs[] = {
    {'0', "ENGL.  ", "INSERT", "INSERT STRIP"},  {'1', "ESPAN. ", "INSERT.", "PONGA TIRA"},
    {'2', "FRANC. ", "INSER. ", "INSER. BANDE"}, {'3', "ITALIA", "INSER. ", "INSER. STRISCIA"},
    {'4', "NEDER. ", "IN    ", "  IN STRIP"},    {'5', "PORT.  ", "INSIRA", "INSIRA TIRA"},
    {'6', "SVENS. ", "SATTIN", "SATTIN STICKA"}, {'7', "DEUTS. ", "EINLEG", "EINLEG. STREIFEN"},
    {'8', "OXOOXO", ")))   ", ")))  "},          {'9', "DANSK ", nullptr, "INDS[T STRIMMEL"},
    {'A', "SUOMI ", nullptr, "ASETA LIUSKA"},    {'B', "NORSK ", nullptr, "SETT INN STRIMMEL"},
    {'C', "POLSKI", nullptr, "W<OZYC PASEK"},    {'D', "MAGYAR", nullptr, "CSIKOT BE"},
    {'E', "TURKCE", nullptr, "BANTI TAKIN"},     {'F', "CESKY ", nullptr, " VLOZ PROUZEK"},
    {'G', "E^^/KA", nullptr, "BA^TE TAINIA"},    {'H', "PRCCK. ", nullptr, "BBE;JITE"},
    {'J', "BRIT  ", nullptr, "INSERT STRIP"},
};

const SimLang* SimFindLang(char cmd)
{
    for (const SimLang& l : Langs)
        if (l.cmd == cmd)
            return &l;
    return nullptr;
}

std::string SimLangCode(char lang)
{
    const SimLang* l = SimFindLang(lang);
    return l ? l->code : "";
}

std::string SimIdleText(const MeterSim& m)
{
    // An unknown language letter falls back to English, and so does a Profile-only language on a
    // One Touch II: its table entry is nullptr, from which no std::string may be built.
    const SimLang* l = SimFindLang(m.set.lang);
    if (!l)
        l = &Langs[0];
    if (m.model == SimOneTouch)
        return l->oneTouch ? l->oneTouch : Langs[0].oneTouch;
    return l->profile;
}

std::string SimDateFmtText(int f) { return f ? " D.M.Y.  " : " M.D.Y.  "; }
std::string SimTimeFmtText(int f) { return f ? "24:00 " : "AM/PM "; }
std::string SimUnitsText(int f) { return f ? "MMOL/L" : "MG/DL "; }

std::string SimItemText(const MeterSim& m, char item)
{
    const bool prof = m.model == SimProfile;
    char buf[16];
    switch (item) {
    case 'B': return m.set.beeper ? "NOBEEP" : "BEEP";
    case 'C': return "RS-232";
    case 'D': return SimDateFmtText(m.set.dateFmt);
    case 'E': return prof ? (m.set.evtAverages ? " AVGS " : "NOAVGS") : "";
    case 'I': return prof ? (m.set.insulinPrompt ? " INSL " : "NOINSL") : "";
    case 'L': return SimLangCode(m.set.lang);
    case 'P': return m.set.punct ? "COMMA " : "DEC PT";
    case 'R': snprintf(buf, sizeof buf, "%ld", m.meterBaud); return buf;
    case 'S': snprintf(buf, sizeof buf, "%d", m.set.calCode + 1); return buf;
    case 'T': return SimTimeFmtText(m.set.timeFmt);
    case 'U': return SimUnitsText(m.set.units);
    case 'X': return prof ? "ENGL.  " : "";
    }
    return "";
}

std::string SimOptionList(const MeterSim& m)
{
    char buf[80];
    // The calibration code is one hex digit here and still counts from 0: a calCode of 15 gives
    // SF, where SimItemText reports 16.
    snprintf(buf, sizeof buf, "?,B%d,C1,D%d,E%d,I%d,L%c,P%d,R3,S%X,T%d,U%d,X0", m.set.beeper,
             m.set.dateFmt, m.set.evtAverages, m.set.insulinPrompt, m.set.lang, m.set.punct,
             m.set.calCode, m.set.timeFmt, m.set.units);
    return buf;
}

std::string SimDayName(int weekday)
{
    static const char* names[7] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
    return names[((weekday % 7) + 7) % 7];
}

std::string SimDateText(int dateFmt, int y, int mo, int d)
{
    char buf[16];
    if (dateFmt)
        snprintf(buf, sizeof buf, "%02d/%02d/%02d", d, mo, y % 100);
    else
        snprintf(buf, sizeof buf, "%02d/%02d/%02d", mo, d, y % 100);
    return buf;
}

std::string SimTimeText(int timeFmt, int h, int mi, int s)
{
    char buf[16];
    // Both forms are 11 characters wide; the 24-hour one ends in three blanks where the other has
    // a blank and AM or PM. Hours 0 and 12 both show as 12, so five past midnight is "12:05:00
    // AM".
    if (timeFmt)
        snprintf(buf, sizeof buf, "%02d:%02d:%02d   ", h, mi, s);
    else
        snprintf(buf, sizeof buf, "%2d:%02d:%02d %s", h % 12 ? h % 12 : 12, mi, s,
                 h < 12 ? "AM" : "PM");
    return buf;
}

// mg/dL kinds: "  134 " or, in mmol/L, "MM 7.4 ", with the marker of the
// kind and a '?' flag for a meter error.
static std::string Glucose(const char* mgMark, const char* mmMark, int units, int value, char flag)
{
    char buf[24];
    // A negative value means there are no digits to show, so it is tested before the number
    // formats. The field is six characters wide in mg/dL and seven in mmol/L, where 134 / 18 =
    // 7.44 prints as 7.4.
    if (value < 0)
        snprintf(buf, sizeof buf, "%s%s ", mgMark, units ? " ???" : "???"); // '?' for the digits
    else if (units)
        snprintf(buf, sizeof buf, "%s%4.1f%c", mmMark, value / 18.0, flag);
    else
        snprintf(buf, sizeof buf, "%s%3d%c", mgMark, std::min(value, 999), flag);
    return buf;
}

std::string SimReadingText(int units, const SimReading& r)
{
    char buf[24];
    switch (r.kind) {
    case SimGlucose: return r.high ? " HIGH " : Glucose("  ", "MM", units, r.value, ' ');
    case SimMeterErr: return Glucose("  ", "MM", units, r.value, '?');
    case SimCheckSol: return Glucose("C ", "C ", units, r.value, ' ');
    case SimCheckStrip: return r.high ? "! HIGH" : Glucose("! ", "! ", units, r.value, ' ');
    case SimBolus:
        snprintf(buf, sizeof buf, "I %4.1f ", std::clamp(r.value, 0, 999) / 10.0);
        return buf;
    case SimInsulin: snprintf(buf, sizeof buf, "I %3d ", std::clamp(r.value, 0, 99)); return buf;
    // The leading zeros matter: ParseDumpRecord tells carbohydrate from insulin by a 0 or 1 in the
    // first value column, where insulin, at most 99, has a blank.
    case SimCarb: snprintf(buf, sizeof buf, "I %03d ", std::clamp(r.value, 0, 199)); return buf;
    }
    return "  ??? ";
}

unsigned SimCksum(const std::string& body)
{
    // Bytes of 80h and above count as negative: 80h adds -128, not 128. The unsigned sum may wrap,
    // as only its low 16 bits are kept.
    unsigned sum = 0;
    for (char c : body)
        sum += (unsigned)(int)(signed char)c;
    return sum & 0xFFFF;
}

std::string SimWithCksum(const std::string& body, int delta)
{
    char buf[8];
    // delta is added before the mask, so FFFF with a delta of 1 becomes 0000 and the field keeps
    // four digits.
    snprintf(buf, sizeof buf, " %04X", (SimCksum(body) + delta) & 0xFFFF);
    return body + buf;
}

static bool Earlier(const SimReading& a, const SimReading& b)
{
    auto key = [](const SimReading& r) {
        return SimDaysFromCivil(r.year, r.month, r.day) * 86400 + r.hour * 3600 + r.minute * 60 +
               r.second;
    };
    return key(a) < key(b);
}

std::vector<SimReading> SimDumpOrder(const MeterSim& m)
{
    std::vector<SimReading> out;
    for (const SimReading& r : m.readings) {
        bool profOnly = r.kind == SimBolus || r.kind == SimInsulin || r.kind == SimCarb;
        if (profOnly && m.model != SimProfile)
            continue;
        out.push_back(r);
    }
    // The stable sort keeps readings of the same second in stored order, and the reversal then
    // sends the one stored last first. LoadDump reverses again, which restores the stored order.
    std::stable_sort(out.begin(), out.end(), Earlier);
    std::reverse(out.begin(), out.end());
    return out;
}

// Pads a line body to 300 characters before its checksum.
static std::string Padded(const std::string& body, bool pad)
{
    // 295 characters plus the blank and four digits of the checksum make 300.
    if (!pad || body.size() >= 295)
        return body;
    return body + std::string(295 - body.size(), ' ');
}

std::vector<std::string> SimDumpLines(const MeterSim& m, char letter)
{
    const bool prof = m.model == SimProfile;
    // A One Touch II ignores dumpFmt and dumps in its current settings.
    const int df = prof && m.dumpFmt.dateFmt >= 0 ? m.dumpFmt.dateFmt : m.set.dateFmt;
    const int tf = prof && m.dumpFmt.timeFmt >= 0 ? m.dumpFmt.timeFmt : m.set.timeFmt;
    const int uf = prof && m.dumpFmt.units >= 0 ? m.dumpFmt.units : m.set.units;
    const std::vector<SimReading> recs = SimDumpOrder(m);
    const SimFaults& f = m.faults;
    std::vector<std::string> lines;

    char buf[320];
    // in full: the count fault may announce more than the field's digits
    long long count = std::max(0LL, (long long)recs.size() + f.countDelta);
    snprintf(buf, sizeof buf, "%c %03lld,\"%s\",\"%s\",\"%s\",\"%s\",\"%s\",\"%03d\",\"0000\"",
             letter, count, m.serial.c_str(), SimLangCode(m.set.lang).c_str(),
             SimDateFmtText(df).c_str(), SimTimeFmtText(tf).c_str(), SimUnitsText(uf).c_str(),
             m.set.marker);
    // The checksum covers the padding, so a long line still carries a matching one unless
    // badCksumLine names it too.
    lines.push_back(SimWithCksum(Padded(buf, f.longLine == 0), f.badCksumLine == 0 ? 1 : 0));

    for (const SimReading& r : recs) {
        // The header is already in lines, so the size is the number of the record about to be
        // added, 1 for the first, as SimFaults counts them.
        int n = (int)lines.size();
        int64_t days = SimDaysFromCivil(r.year, r.month, r.day);
        // The weekday is worked out from the date. With default settings and letter P, a glucose
        // of 90 on 1996-03-16 at 07:00 with event 1 gives P "SAT","03/16/96"," 7:00:00 AM","   90
        // ", 01 before the checksum.
        snprintf(buf, sizeof buf, "%c \"%s\",\"%s\",\"%s\",\"%s\", %02d", letter,
                 SimDayName(SimWeekday(days)).c_str(),
                 SimDateText(df, r.year, r.month, r.day).c_str(),
                 SimTimeText(tf, r.hour, r.minute, r.second).c_str(), SimReadingText(uf, r).c_str(),
                 std::clamp(r.event, 0, 15));
        lines.push_back(SimWithCksum(Padded(buf, f.longLine == n), f.badCksumLine == n ? 1 : 0));
    }
    return lines;
}
