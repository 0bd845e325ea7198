// glytab-history assign: a meter given to a person for a period of its
// readings' true time, whole days; assign --list shows every assignment.
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "companion/options.h"
#include "history/list.h"
#include "history/people.h"
#include "history/period.h"
#include "history/why.h"
#include "historycmd/cmds.h"
#include "historycmd/listrows.h"
#include "historycmd/periodargs.h"
#include "platform/printable.h"

namespace {

int Failed(Db& db, const DbResult& r, FILE* err)
{
    fprintf(err, "glytab-history: %s: %s\n", HistoryFileName(db).c_str(), HistoryWhy(r).c_str());
    return HistDbFailed;
}

// For a request that is well formed but cannot be carried out. why may quote the command line,
// hence PrintableLines, and the status is HistBadInput where Failed gives HistDbFailed.
int Refused(FILE* err, const std::string& why)
{
    fputs(PrintableLines("glytab-history: assign: " + why + "\n").c_str(), err);
    return HistBadInput;
}

int List(Db& db, int argc, char** argv, FILE* out, FILE* err)
{
    bool json = false;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--json") != 0)
            return HistUsage(err, "assign --list: unknown argument " + std::string(argv[i]) +
                                      " (it takes no arguments but --json)");
        json = true;
    }
    std::vector<HistAssignment> rows;
    std::vector<HistPerson> people;
    DbResult r = ListAssignments(db, &rows);
    if (r.ok())
        r = ListPeople(db, &people);
    if (!r.ok())
        return Failed(db, r, err);
    // Assignments hold only a person's id; this map gives the name for it. An id that is not among
    // the people yields an empty name through operator[].
    std::map<int64_t, std::string> name;
    for (const HistPerson& p : people)
        name[p.id] = p.name;
    // The JSON starts as "[" alone, so a size above 1 in the loop means that a record is already
    // there and a comma is due.
    std::string o = json ? "[" : "";
    for (const HistAssignment& a : rows) {
        std::string from = PeriodDay(a.since), until = PeriodDay(a.until);
        if (!json) {
            o += TsvField(a.serial) + "\t" + TsvField(name[a.person]) + "\t" + from + "\t" + until +
                 "\n";
            continue;
        }
        // PeriodDay's "-" becomes a JSON null, any other day a quoted string.
        auto day = [](const std::string& d) { return d == "-" ? "null" : "\"" + d + "\""; };
        o += std::string(o.size() > 1 ? ",\n" : "\n") + "{\"serial\":" + JsonString(a.serial) +
             ",\"person\":" + JsonString(name[a.person]) +
             ",\"person_id\":" + std::to_string(a.person) + ",\"from\":" + day(from) +
             ",\"until\":" + day(until) + ",\"added\":" + JsonString(a.added) + "}";
    }
    // Without rows the whole output is "[]"; otherwise the bracket closes on a line of its own.
    if (json)
        o += rows.empty() ? "]\n" : "\n]\n";
    // PrintableLines is for the tab-separated form only; the JSON goes out as it was built, its
    // texts having passed through JsonString.
    fputs(json ? o.c_str() : PrintableLines(o).c_str(), out);
    return HistDone;
}

} // namespace

int CmdAssign(Db& db, int argc, char** argv, FILE* out, FILE* err)
{
    if (argc > 0 && !strcmp(argv[0], "--list"))
        return List(db, argc, argv, out, err);
    HistAssignment a;
    std::vector<const char*> words;
    for (int i = 0; i < argc; ++i) {
        bool from = false, until = false;
        // --until is tried only when --from did not match, so v belongs to whichever option was
        // found. A plain word leaves both flags false and is collected below.
        const char* v = OptValue(argc, argv, &i, "--from", &from);
        if (!from)
            v = OptValue(argc, argv, &i, "--until", &until);
        int64_t first, last;
        // Ten characters allow only a full date, although ReadWhen gives a first and a last
        // instant. --from takes the first and --until the last, so the same date in both covers
        // that one whole day.
        if ((from || until) && (!v || strlen(v) != 10 || !ReadWhen(v, &first, &last)))
            return HistUsage(err, std::string("assign: ") + (from ? "--from" : "--until") +
                                      " needs a date YYYY-MM-DD");
        if (from)
            a.since = first;
        else if (until)
            a.until = last;
        else if (argv[i][0] == '-')
            return HistUsage(err, "assign: unknown option " + std::string(argv[i]));
        else
            words.push_back(argv[i]);
    }
    if (words.size() != 2)
        return HistUsage(err, "assign needs SERIAL PERSON (or --list)");
    // Compared after the loop, since the options may come in either order. An end that was not
    // given keeps the default of HistAssignment.
    if (a.until < a.since)
        return HistUsage(err, "assign: --from is after --until");
    a.serial = words[0];
    a.added = NowUtcText();
    HistPerson p;
    bool found = false;
    // The person is looked up before Assign because the assignment is stored under the id, not the
    // name typed.
    DbResult r = FindPerson(db, words[1], &p, &found);
    if (!r.ok())
        return Failed(db, r, err);
    if (!found)
        return Refused(err, "no person " + std::string(words[1]) +
                                " ('glytab-history person add NAME' adds one)");
    a.person = p.id;
    int64_t id = 0;
    std::string refused;
    // Assign can fail in two ways: r for the database, and refused, with r still ok, for an
    // assignment it turns down. Both must be checked before success is reported.
    r = Assign(db, a, &id, &refused);
    if (!r.ok())
        return Failed(db, r, err);
    if (!refused.empty())
        return Refused(err, refused);
    fputs(PrintableLines(a.serial + " is " + p.name + "'s " + PeriodText(a.since, a.until) + "\n")
              .c_str(),
          out);
    // a meter may be given before its first download; a mistyped serial
    // would never match one
    bool held = true;
    // Runs after the assignment is made and only adds a note: neither an unknown meter nor a
    // failed lookup changes the status.
    if (HasMeter(db, a.serial, &held).ok() && !held)
        fputs(PrintableLines("glytab-history: assign: note: the history holds no meter " +
                             a.serial + " yet\n")
                  .c_str(),
              err);
    return HistDone;
}
