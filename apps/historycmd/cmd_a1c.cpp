// glytab-history a1c: the lab's A1C results, one a day, added, listed and
// removed, for the report to show beside its estimate.
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "companion/day.h"
#include "dump/fields.h"
#include "history/a1c.h"
#include "history/why.h"
#include "historycmd/cmds.h"
#include "platform/printable.h"

namespace {

// The lab's two scales: the percent (NGSP) and mmol/mol (IFCC); a value
// outside what a lab reports is a typing error.
bool Plausible(double v, const std::string& unit)
{
    // A unit other than "%" is judged as mmol/mol, so Add checks the unit first. 48 passes as
    // mmol/mol and fails as a percent; the "nan" that strtod accepts fails every comparison and is
    // refused too.
    return unit == "%" ? v >= 3 && v <= 20 : v >= 9 && v <= 195;
}

std::string Shown(const HistA1c& a)
{
    char t[64];
    // %g drops trailing zeros: 7.0 is shown as 7, 6.5 as 6.5.
    snprintf(t, sizeof t, "%s %g %s", a.day.c_str(), a.value, a.unit.c_str());
    return t;
}

int Failed(Db& db, const DbResult& r, FILE* err)
{
    fprintf(err, "glytab-history: %s: %s\n", HistoryFileName(db).c_str(), HistoryWhy(r).c_str());
    return HistDbFailed;
}

// Reads the date to a day number and writes it back as YYYY-MM-DD, so that add and remove name the
// same day by the same text however it was typed. *day is untouched on failure.
bool Day(const char* text, std::string* day)
{
    int64_t n;
    if (!ReadDay(text, &n))
        return false;
    int y, m, d;
    CivilFromDays(n, &y, &m, &d);
    char t[16];
    snprintf(t, sizeof t, "%04d-%02d-%02d", y, m, d);
    *day = t;
    return true;
}

int Add(Db& db, int argc, char** argv, FILE* out, FILE* err)
{
    // argc counts the word "add" itself: 3 is a date and a value, 4 adds the unit.
    if (argc < 3 || argc > 4)
        return HistUsage(err, "a1c add needs DATE VALUE [% | mmol/mol]");
    HistA1c a;
    if (!Day(argv[1], &a.day))
        return HistUsage(err, "a1c add needs a date YYYY-MM-DD");
    char* end = nullptr;
    a.value = strtod(argv[2], &end);
    a.unit = argc == 4 ? argv[3] : "%";
    if (a.unit != "%" && a.unit != "mmol/mol")
        return HistUsage(err, "a1c add takes % or mmol/mol");
    // *end refuses text after the number, such as "6.5x"; the first test refuses an empty
    // argument, for which *end would be zero as well.
    if (!*argv[2] || *end || !Plausible(a.value, a.unit))
        return HistUsage(err, std::string("a1c add needs a value ") +
                                  (a.unit == "%" ? "from 3 to 20 %" : "from 9 to 195 mmol/mol"));
    time_t now = time(nullptr);
    struct tm tm;
    char when[32] = "";
    // If the time cannot be broken down, when stays empty and the result is still added.
    if (gmtime_r(&now, &tm))
        strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &tm);
    a.entered = when;
    bool replaced = false;
    DbResult r = AddA1c(db, a, &replaced);
    if (!r.ok())
        return Failed(db, r, err);
    fprintf(out, "%s %s\n", replaced ? "replaced" : "added", Shown(a).c_str());
    return HistDone;
}

} // namespace

int CmdA1c(Db& db, int argc, char** argv, FILE* out, FILE* err)
{
    // Without arguments what is empty, matches no command and falls through to the usage message
    // at the end.
    const char* what = argc > 0 ? argv[0] : "";
    if (!strcmp(what, "add"))
        return Add(db, argc, argv, out, err);
    if (!strcmp(what, "list")) {
        if (argc != 1)
            return HistUsage(err, "a1c list takes no arguments");
        std::vector<HistA1c> rows;
        DbResult r = ListA1c(db, &rows);
        if (!r.ok())
            return Failed(db, r, err);
        for (const HistA1c& a : rows)
            fprintf(out, "%s  entered %s\n", Shown(a).c_str(), a.entered.c_str());
        return HistDone;
    }
    if (!strcmp(what, "remove")) {
        std::string day;
        if (argc != 2 || !Day(argv[1], &day))
            return HistUsage(err, "a1c remove needs a date YYYY-MM-DD");
        bool found = false;
        DbResult r = RemoveA1c(db, day, &found);
        if (!r.ok())
            return Failed(db, r, err);
        // The database call succeeded but had nothing to remove: that is bad input, not a database
        // failure.
        if (!found) {
            fprintf(err, "glytab-history: no A1C result of %s\n", day.c_str());
            return HistBadInput;
        }
        fprintf(out, "removed %s\n", day.c_str());
        return HistDone;
    }
    return HistUsage(err, "a1c needs add, list or remove");
}
