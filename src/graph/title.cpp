// ExpandTitle: the graph title's '$' macros (date and time, environment
// variables, title variables) into TitleExp.
#include "graph/title.h"
#include "platform/clock.h"
#include "base/convert.h"
#include "base/settings.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>

char TitleExp[MaxTitle + 1];
char TitleErr[64];

static const char* const DayAbbr[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
static const char* const MonAbbr[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The length of TitleExp so far, shared by Append, Fail and ExpandTitle. It stays at or below
// MaxTitle, which leaves room for the closing 0. Append does not write that 0, so each way out of
// ExpandTitle has to.
static int ExpLen;

// Appends text to TitleExp; 0 when it would pass 66 characters (what fitted stays).
static int Append(const char* text)
{
    for (; *text; text++) {
        if (ExpLen >= MaxTitle) {
            strcpy(TitleErr, "title expansion too large");
            return 0;
        }
        TitleExp[ExpLen++] = *text;
    }
    return 1;
}

// The date or time macro of the two letters at p into out; 0 when they name none.
static int DateMacro(const char* p, const struct tm* tm, char* out)
{
    // Two letters per macro; a pair's index is the case number below. The match ignores case,
    // because case picks the form of the output.
    static const char Names[] = "dymoyrhrmnse";
    // A title may end in "$" or "$d"; the second letter is read only once the first is known not
    // to be the end.
    if (p[0] == 0 || p[1] == 0)
        return 0;
    int which = -1;
    for (int i = 0; i < 6; i++)
        if (AsciiLower(p[0]) == Names[2 * i] && AsciiLower(p[1]) == Names[2 * i + 1]) {
            which = i;
            break;
        }
    bool up1 = p[0] >= 'A' && p[0] <= 'Z';
    bool up2 = p[1] >= 'A' && p[1] <= 'Z';
    switch (which) {
    case 0: // day
        // A capital first letter gives the name, whatever the second is. On the 5th, "dy" gives
        // "05", "dY" gives " 5" and "Dy" the weekday.
        if (up1)
            strcpy(out, DayAbbr[tm->tm_wday % 7]);
        else
            sprintf(out, up2 ? "%2d" : "%02d", tm->tm_mday);
        return 1;
    case 1: // month
        if (up1)
            strcpy(out, MonAbbr[tm->tm_mon % 12]);
        else
            sprintf(out, up2 ? "%2d" : "%02d", tm->tm_mon + 1);
        return 1;
    case 2: // year
        // For 2024, "Yr" gives "2024" and "yr" gives "24".
        if (up1)
            sprintf(out, "%04d", tm->tm_year + 1900);
        else
            sprintf(out, "%02d", (tm->tm_year + 1900) % 100);
        return 1;
    case 3: // hour: upper case pads with zeros
        sprintf(out, up1 ? "%02d" : "%2d", tm->tm_hour);
        return 1;
    case 4: // minute
        sprintf(out, up1 ? "%2d" : "%02d", tm->tm_min);
        return 1;
    case 5: // second
        sprintf(out, up1 ? "%2d" : "%02d", tm->tm_sec);
        return 1;
    default: return 0;
    }
}

static int Fail()
{
    // Closes the partial text, so TitleExp is a valid string after a failure too.
    TitleExp[ExpLen] = 0;
    return 1;
}

int ExpandTitle()
{
    struct tm tm;
    // The clock is read once, so all date and time macros of one title show the same moment.
    ClkLocal(ClkTime(), &tm);
    ExpLen = 0;
    TitleErr[0] = 0;
    const char* p = Settings.GraphTitle;
    char piece[32];
    // p moves through the title alone. Text put in for a macro is not scanned again, so a '$'
    // inside a variable's value is copied as it stands.
    while (*p) {
        if (*p != '$') {
            char one[2] = {*p, 0};
            if (!Append(one))
                return Fail();
            p++;
            continue;
        }
        const char* m = p + 1;
        if (*m == '$') {
            if (!Append("$"))
                return Fail();
            p = m + 1;
        } else if (*m == '{') {
            const char* name = m + 1;
            const char* close = strchr(name, '}');
            if (!close) {
                snprintf(TitleErr, sizeof TitleErr,
                         "unterminated environment variable, \"%.15s...\"", name);
                return Fail();
            }
            char var[MaxTitle + 1];
            size_t n = (size_t)(close - name);
            // A longer name is cut to fit var, and the cut name is the one looked up; p still
            // moves past the real '}'.
            if (n > MaxTitle)
                n = MaxTitle;
            memcpy(var, name, n);
            var[n] = 0;
            // an unset variable adds nothing, as in the shell
            const char* val = getenv(var);
            if (!Append(val ? val : ""))
                return Fail();
            p = close + 1;
        } else if (DateMacro(m, &tm, piece)) {
            if (!Append(piece))
                return Fail();
            // A date macro is exactly two letters long, so in "$dy1" the 1 is plain text.
            p = m + 2;
        } else if (*m >= '0' && *m <= '9') {
            int n = *m - '0';
            if (!Settings.TitleVar[n]) {
                snprintf(TitleErr, sizeof TitleErr, "variable %d undefined", n);
                return Fail();
            }
            if (!Append(Settings.TitleVar[n]))
                return Fail();
            // Just one digit belongs to the macro: "$12" is variable 1 followed by the character
            // 2.
            p = m + 1;
        } else {
            snprintf(TitleErr, sizeof TitleErr, "unrecognized title macro, starting at \"$%.15s\"",
                     m);
            return Fail();
        }
    }
    TitleExp[ExpLen] = 0;
    return 0;
}
