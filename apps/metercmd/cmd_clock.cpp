// clock: the meter's clock read (ISO 8601) or set (in that form or the
// clock menu's) with the clock menu's checks; a year the meter cannot hold
// is refused, or with
// --equivalent-year replaced by the latest one it can hold with the same
// calendar.
#include "clocktext.h"
#include "cmds.h"
#include "run.h"
#include "session.h"

#include "dump/fields.h"
#include "meter/clock.h"
#include "meter/exchange.h"
#include "meter/ops.h"
#include "meter/status.h"
#include "platform/clock.h"
#include "platform/printable.h"

#include <cctype>
#include <cstdio>

// EquivalentYear searches the same range with its own numbers, and its result is not tested
// against these again, so both have to change together.
enum { FirstYear = 1984, LastYear = 2014 };

bool ParseClock(const Args& a, ClockOpts* o, std::string* why)
{
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] == "--set" && i + 1 < a.size()) {
            o->set = true;
            o->when = a[++i];
        } else if (a[i].rfind("--set=", 0) == 0) {
            o->set = true;
            o->when = a[i].substr(6);
        } else if (a[i] == "--equivalent-year") {
            o->equivalentYear = true;
        } else {
            *why = a[i] == "--set"
                       ? "--set needs now, YYYY-MM-DDThh:mm[:ss] or \"mm/dd/yy hh:mm[:ss]\""
                       : "clock: unknown argument: " + a[i];
            return false;
        }
    }
    // Tested after the loop because the two options may come in either order.
    if (o->equivalentYear && !o->set) {
        *why = "--equivalent-year goes with --set";
        return false;
    }
    return true;
}

namespace {

int ShowClock(MeterSession& s, FILE* out)
{
    MeterAsk a = SessionAsk(s);
    // the reply's date is in the display's order, which the meter tells
    if (int r = ReadSetting(a, 'D'))
        return OpFailed(s, r, "date_format");
    // DateFmt must have been read just before, or the day and month of the reply could be taken in
    // the wrong order.
    int order = HdrDateOrder(MeterStatus.DateFmt);
    char buf[ReplySize + 1];
    if (int r = ReadClock(a, buf, sizeof buf))
        return OpFailed(s, r, "DMF");
    if (!buf[0])
        return OpFailed(s, OpRefused, "DMF");
    int y, mo, d, h, mi, sec;
    if (!ReadClockFields(buf, order, &y, &mo, &d, &h, &mi, &sec)) {
        Say(s, "the meter's clock reply is no date and time: %s", Printable(buf).c_str());
        return MeterRefused;
    }
    fprintf(out, "%04d-%02d-%02dT%02d:%02d:%02d\n", y, mo, d, h, mi, sec);
    Summary(s, "clock: read from %s", SessionPort(s).c_str());
    return MeterDone;
}

// The entry with its two-digit year (yy) located; false when it has none.
bool YearField(const std::string& t, size_t* at, size_t* len)
{
    // Each search starts behind the one before, and a miss hands npos on, so the single test of sp
    // covers all three. In "03/30/96 08:30:00" p1 is 2, p2 is 5 and sp is 8, which gives at 6 and
    // len 2.
    size_t p1 = t.find('/');
    size_t p2 = p1 == std::string::npos ? p1 : t.find('/', p1 + 1);
    size_t sp = p2 == std::string::npos ? p2 : t.find(' ', p2 + 1);
    if (sp == std::string::npos || sp - p2 - 1 < 1 || sp - p2 - 1 > 2)
        return false;
    for (size_t i = p2 + 1; i < sp; ++i)
        if (!isdigit((unsigned char)t[i]))
            return false;
    *at = p2 + 1;
    *len = sp - p2 - 1;
    return true;
}

} // namespace

int RunClock(MeterSession& s, const ClockOpts& o, FILE* out)
{
    if (!o.set)
        return ShowClock(s, out);
    // IsoClock changes text only when the entry has its form, so "now" and the clock menu's form
    // come through as typed.
    std::string text = o.when;
    int isoYear = 0;
    bool iso = IsoClock(o.when, &text, &isoYear);
    if (text == "now") {
        struct tm tm {};
        ClkLocal(ClkTime(), &tm);
        char buf[40];
        snprintf(buf, sizeof buf, "%02d/%02d/%02d %02d:%02d:%02d", tm.tm_mon + 1, tm.tm_mday,
                 (tm.tm_year + 1900) % 100, tm.tm_hour, tm.tm_min, tm.tm_sec);
        text = buf;
    }
    size_t at, len;
    if (YearField(text, &at, &len)) {
        int yy = std::stoi(text.substr(at, len));
        // Two digits from 84 up belong to the 1900s and the rest to the 2000s: 84 is 1984, 14 is
        // 2014, and 83 becomes 2083, which the range test below refuses.
        int year = yy >= 84 ? 1900 + yy : 2000 + yy;
        // For now and the ISO form the full year is known and replaces the guess from two digits,
        // which would take 2096 for 1996 and let it pass.
        if (o.when == "now") {
            struct tm tm {};
            ClkLocal(ClkTime(), &tm);
            year = tm.tm_year + 1900;
        } else if (iso) {
            year = isoYear;
        }
        if (year < FirstYear || year > LastYear) {
            // Found before the option is looked at, as the refusal names this year too.
            int eq = EquivalentYear(year);
            if (!o.equivalentYear) {
                Say(s,
                    "the meter's clock holds the years %d-%d only, not %d"
                    " (--equivalent-year sets %d, which has the same calendar)",
                    FirstYear, LastYear, year, eq);
                return MeterUsage;
            }
            char yy2[8];
            snprintf(yy2, sizeof yy2, "%02d", eq % 100);
            // Only the year's digits change. Day and month stay valid because the leap day
            // matches: 02/29/24 becomes 02/29/96.
            text.replace(at, len, yy2);
            Say(s,
                "the meter's clock holds the years %d-%d only: setting %d, which has the"
                " calendar of %d",
                FirstYear, LastYear, eq, year);
        }
    }
    char cmd[40];
    // Checks the text and also builds the command in cmd. An entry in which YearField found no
    // year skips the range test above and is judged here alone.
    if (!ChkDateTime(text.c_str(), cmd)) {
        Say(s,
            "not a date and time for the meter's clock: %s"
            " (YYYY-MM-DDThh:mm[:ss] or mm/dd/yy hh:mm[:ss])",
            o.when.c_str());
        return MeterUsage;
    }
    // a refusal is told as the clock menu's error screen words it
    if (int r = SetClock(SessionAsk(s), cmd))
        return s.timedOut ? OpFailed(s, r, cmd) : MeterRefused;
    Summary(s, "clock: %s set on %s", cmd + 3, SessionPort(s).c_str());
    return MeterDone;
}
