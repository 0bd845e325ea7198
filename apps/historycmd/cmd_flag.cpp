// glytab-history flag and unflag: readings set aside, never deleted: one
// reading of a meter, named by its true time as the export shows it, or
// a period of the meter; flag --list shows every flag, unflag removes one.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "companion/options.h"
#include "history/flags.h"
#include "history/readings.h"
#include "history/records.h"
#include "history/why.h"
#include "historycmd/cmds.h"
#include "historycmd/listrows.h"
#include "historycmd/periodargs.h"
#include "platform/printable.h"
#include "reading/flag.h"

namespace {

// Sets readings aside by adding flags, lists the flags and removes them. A flag covers either one
// reading, held as a record id, or a period, held as since and until, and a record of 0 marks the
// period form. Options are checked in full before the database is asked anything. Failures of the
// database go through one helper and give HistDbFailed, while requests it cannot meet go through
// another and give HistBadInput.
int Failed(Db& db, const DbResult& r, FILE* err)
{
    fprintf(err, "glytab-history: %s: %s\n", HistoryFileName(db).c_str(), HistoryWhy(r).c_str());
    return HistDbFailed;
}

// The whole message passes through PrintableLines, since why may quote what the user typed or a
// serial.
int Refused(FILE* err, const char* cmd, const std::string& why)
{
    fputs(PrintableLines("glytab-history: " + std::string(cmd) + ": " + why + "\n").c_str(), err);
    return HistBadInput;
}

const char Kinds[] = "not-this-person, control-solution, test or error";

// What a flag covers, in words: "reading 1996-03-12 07:40" or
// "1996-03-01 00:00 to 1996-03-02 23:59".
DbResult Covers(Db& db, const HistFlag& f, std::string* text, bool* record, int64_t* at)
{
    *record = f.record != 0;
    if (!*record) {
        *text = MinuteText(f.since) + " to " + MinuteText(f.until);
        return {};
    }
    // A flag whose reading has no time to be found is still listed, with "?" in place of the time,
    // so its ID can be seen and given to unflag.
    bool found = false;
    DbResult r = RecordTrueTime(db, f.record, at, &found);
    *text = "reading " + (found ? MinuteText(*at) : "?");
    return r;
}

int List(Db& db, int argc, char** argv, FILE* out, FILE* err)
{
    bool json = false;
    // Starts at 1, as argv[0] is the --list that led here.
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--json") != 0)
            return HistUsage(err, "flag --list: unknown argument " + std::string(argv[i]) +
                                      " (it takes no arguments but --json)");
        json = true;
    }
    std::vector<HistFlag> rows;
    DbResult r = ListFlags(db, 0, &rows);
    if (!r.ok())
        return Failed(db, r, err);
    // Rows are gathered in one string and written at the end, so a failure midway prints no
    // partial list.
    std::string o = json ? "[" : "";
    for (const HistFlag& f : rows) {
        std::string covers;
        bool record = false;
        int64_t at = 0;
        r = Covers(db, f, &covers, &record, &at);
        if (!r.ok())
            return Failed(db, r, err);
        if (!json) {
            o += std::to_string(f.id) + "\t" + TsvField(f.serial) + "\t" + covers + "\t" +
                 FlagName(f.why) + "\t" + TsvField(f.reason) + "\t" + TsvField(f.set) + "\n";
            continue;
        }
        // Gives a quoted time or null: a reading's flag fills "at" and leaves "from" and "until"
        // null, a period's flag the other way round.
        auto when = [](bool has, int64_t s) {
            return has ? "\"" + MinuteText(s) + "\"" : std::string("null");
        };
        // o holds just "[" before the first row, so a size above 1 means a row came before and a
        // comma is due.
        o += std::string(o.size() > 1 ? ",\n" : "\n") + "{\"id\":" + std::to_string(f.id) +
             ",\"serial\":" + JsonString(f.serial) +
             ",\"record\":" + (record ? std::to_string(f.record) : "null") +
             ",\"at\":" + when(record, at) + ",\"from\":" + when(!record, f.since) +
             ",\"until\":" + when(!record, f.until) + ",\"why\":" + JsonString(FlagName(f.why)) +
             ",\"reason\":" + JsonString(f.reason) + ",\"set\":" + JsonString(f.set) + "}";
    }
    if (json)
        o += rows.empty() ? "]\n" : "\n]\n";
    fputs(json ? o.c_str() : PrintableLines(o).c_str(), out);
    return HistDone;
}

// The one reading of the meter in the minute [from, to] of true time.
int OneReading(Db& db, const HistMeter& m, int64_t from, int64_t to, int64_t* record, FILE* err)
{
    ReadingQuery q;
    q.meter = m.id;
    q.since = from;
    q.until = to;
    ReadingCursor c;
    DbResult r = OpenReadings(db, q, &c);
    std::vector<std::string> kinds;
    Reading rd;
    bool got = false;
    // record is overwritten by each match, so it names the reading only when HistDone is returned,
    // that is when exactly one was found. The kinds are kept to tell the user what shares the
    // minute.
    while (r.ok() && (r = NextReading(&c, &rd, &got)).ok() && got) {
        *record = rd.id;
        kinds.push_back(ReadingKindName(rd.kind));
    }
    if (!r.ok())
        return Failed(db, r, err);
    std::string at = m.serial + " at " + MinuteText(from);
    if (kinds.empty())
        return Refused(err, "flag",
                       "no reading of " + at + " (the true time, as the export shows it)");
    if (kinds.size() > 1) {
        std::string list;
        for (const std::string& k : kinds)
            list += (list.empty() ? "" : ", ") + k;
        return Refused(err, "flag",
                       std::to_string(kinds.size()) + " readings of " + at + " (" + list +
                           "): --from and --until of that minute set them all aside");
    }
    return HistDone;
}

int Flag(Db& db, int argc, char** argv, FILE* out, FILE* err)
{
    const char* serial = nullptr;
    const char *at = nullptr, *from = nullptr, *until = nullptr, *why = nullptr;
    HistFlag f;
    for (int i = 0; i < argc; ++i) {
        struct {
            const char* name;
            const char** value;
        } opts[] = {{"--at", &at}, {"--from", &from}, {"--until", &until}, {"--why", &why}};
        bool matched = false, reason = false;
        for (auto& o : opts) {
            const char* v = OptValue(argc, argv, &i, o.name, &matched);
            if (!matched)
                continue;
            if (!v || !*v)
                return HistUsage(err, std::string("flag: ") + o.name + " needs a value");
            *o.value = v;
            break;
        }
        if (matched)
            continue;
        // Only a missing value is refused here: an empty reason is accepted, unlike an empty value
        // of the options above.
        const char* v = OptValue(argc, argv, &i, "--reason", &reason);
        if (reason && !v)
            return HistUsage(err, "flag: --reason needs a text");
        if (reason)
            f.reason = v;
        else if (argv[i][0] == '-' || serial)
            return HistUsage(err, "flag: unknown argument " + std::string(argv[i]));
        else
            serial = argv[i];
    }
    if (!serial)
        return HistUsage(err, "flag needs a meter's SERIAL (or --list)");
    // The assignment inside the test keeps the kind in f.why; a name that gives FlagNone is
    // refused along with a missing one.
    if (!why || (f.why = FlagFromName(why)) == FlagNone)
        return HistUsage(err, std::string("flag needs --why ") + Kinds);
    // With --at, either period option is one too many; without it, both are needed.
    if (at ? from || until : !from || !until)
        return HistUsage(err, "flag needs --at DATETIME, or --from and --until");
    // ReadWhen gives the first and last moment of what was typed. A period takes the first of
    // --from and the last of --until, so the same minute in both still covers that minute.
    int64_t first = 0, last = 0, ignored;
    if (at && !ReadWhen(at, &first, &last))
        return HistUsage(err, "flag: --at needs a date and time YYYY-MM-DD HH:MM");
    // Ten characters are a bare date such as 1996-03-12, which would span a day where one reading
    // is wanted.
    if (at && strlen(at) == 10)
        return HistUsage(err, "flag: --at needs a time after the date (a day: --from and --until)");
    if (from && !ReadWhen(from, &first, &ignored))
        return HistUsage(err, "flag: --from needs YYYY-MM-DD or YYYY-MM-DD HH:MM");
    if (until && !ReadWhen(until, &ignored, &last))
        return HistUsage(err, "flag: --until needs YYYY-MM-DD or YYYY-MM-DD HH:MM");
    if (last < first)
        return HistUsage(err, "flag: --from is after --until");

    HistMeter m;
    bool found = false;
    DbResult r = FindMeter(db, serial, &m, &found);
    if (!r.ok())
        return Failed(db, r, err);
    if (!found)
        return Refused(err, "flag", "the history holds no meter " + std::string(serial));
    f.meter = m.id;
    // Just one form is filled in: the record id here, or since and until below.
    if (at) {
        int status = OneReading(db, m, first, last, &f.record, err);
        if (status != HistDone)
            return status;
    } else {
        f.since = first;
        f.until = last;
    }
    f.set = NowUtcText();
    int64_t id = 0;
    // AddFlag answers in two ways: r tells of a database failure, refused of a flag it would not
    // take, so both are tested before success is reported.
    std::string refused;
    r = AddFlag(db, f, &id, &refused);
    if (!r.ok())
        return Failed(db, r, err);
    if (!refused.empty())
        return Refused(err, "flag", refused);
    std::string what =
        at ? m.serial + "'s reading at " + MinuteText(first)
           : m.serial + "'s readings from " + MinuteText(first) + " to " + MinuteText(last);
    fputs(PrintableLines("flag " + std::to_string(id) + ": " + what + " set aside as " +
                         FlagName(f.why) + "\n")
              .c_str(),
          out);
    return HistDone;
}

} // namespace

// Chooses between listing and adding; --list counts only as the first argument.
int CmdFlag(Db& db, int argc, char** argv, FILE* out, FILE* err)
{
    if (argc > 0 && !strcmp(argv[0], "--list"))
        return List(db, argc, argv, out, err);
    return Flag(db, argc, argv, out, err);
}

int CmdUnflag(Db& db, int argc, char** argv, FILE* out, FILE* err)
{
    char* end = nullptr;
    long long id = argc == 1 ? strtoll(argv[0], &end, 10) : 0;
    // The order matters: end is set only when there is exactly one argument, so argc is tested
    // before *end is read. "12x" stops at the x and is refused, as are an empty text, 0 and
    // negative numbers.
    if (argc != 1 || !*argv[0] || *end || id <= 0)
        return HistUsage(err, "unflag needs a flag's ID (as flag --list shows it)");
    bool found = false;
    DbResult r = RemoveFlag(db, id, &found);
    if (!r.ok())
        return Failed(db, r, err);
    if (!found)
        return Refused(err, "unflag", "no flag " + std::string(argv[0]));
    fprintf(out, "removed flag %lld\n", id);
    return HistDone;
}
