// glytab-history person: the people a history's readings belong to,
// added, listed and renamed.
#include <cstring>
#include <string>
#include <vector>

#include "companion/day.h"
#include "companion/options.h"
#include "history/people.h"
#include "history/why.h"
#include "historycmd/cmds.h"
#include "historycmd/listrows.h"
#include "historycmd/periodargs.h"
#include "platform/printable.h"

namespace {

// Runs the handler that the first argument names and turns its outcome into an exit code.
// CmdPerson passes argv on whole, so a handler finds its own name at argv[0] and its arguments
// from index 1. The handlers check their arguments before they touch the history, then look at the
// DbResult first and at the refusal text after it. A database error ends in Failed and a name the
// history will not take in Refused, which give different exit codes.
int Failed(Db& db, const DbResult& r, FILE* err)
{
    fprintf(err, "glytab-history: %s: %s\n", HistoryFileName(db).c_str(), HistoryWhy(r).c_str());
    return HistDbFailed;
}

// The text may hold words from the command line, so the whole message passes through
// PrintableLines before it reaches the terminal.
int Refused(FILE* err, const std::string& why)
{
    fputs(PrintableLines("glytab-history: " + why + "\n").c_str(), err);
    return HistBadInput;
}

int Add(Db& db, int argc, char** argv, FILE* out, FILE* err)
{
    HistPerson p;
    for (int i = 1; i < argc; ++i) {
        // --id is tried only where --born did not match, so at most one flag is set in a round. A
        // flag set with v null means the option came without its value.
        bool born = false, id = false;
        const char* v = OptValue(argc, argv, &i, "--born", &born);
        if (!born)
            v = OptValue(argc, argv, &i, "--id", &id);
        // The day is read just to check the text; p.born keeps the date as it was typed.
        int64_t day;
        if (born && (!v || !ReadDay(v, &day)))
            return HistUsage(err, "person add: --born needs a date YYYY-MM-DD");
        if (id && (!v || !*v))
            return HistUsage(err, "person add: --id needs a text");
        // A bare word is the name. A second one is refused, as is a word starting with '-', so a
        // mistyped option does not become a name.
        if (born)
            p.born = v;
        else if (id)
            p.ident = v;
        else if (argv[i][0] == '-' || !p.name.empty())
            return HistUsage(err, "person add: unknown argument " + std::string(argv[i]));
        else
            p.name = argv[i];
    }
    if (p.name.empty())
        return HistUsage(err, "person add needs a NAME");
    p.added = NowUtcText();
    int64_t id = 0;
    std::string refused;
    DbResult r = AddPerson(db, p, &id, &refused);
    if (!r.ok())
        return Failed(db, r, err);
    if (!refused.empty())
        return Refused(err, "person add: " + refused);
    fputs(PrintableLines("added person " + std::to_string(id) + " " + p.name + "\n").c_str(), out);
    return HistDone;
}

std::string PersonLine(const HistPerson& p)
{
    // An empty field is shown as "-", which keeps the row at five columns.
    auto field = [](const std::string& s) { return s.empty() ? std::string("-") : TsvField(s); };
    return std::to_string(p.id) + "\t" + TsvField(p.name) + "\t" + field(p.born) + "\t" +
           field(p.ident) + "\t" + TsvField(p.added) + "\n";
}

std::string PersonJson(const HistPerson& p)
{
    auto text = [](const std::string& s) { return s.empty() ? "null" : JsonString(s); };
    return "{\"id\":" + std::to_string(p.id) + ",\"name\":" + JsonString(p.name) +
           ",\"born\":" + text(p.born) + ",\"ident\":" + text(p.ident) +
           ",\"added\":" + JsonString(p.added) + "}";
}

int List(Db& db, int argc, char** argv, FILE* out, FILE* err)
{
    bool json = false;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--json") != 0)
            return HistUsage(err, "person list: unknown argument " + std::string(argv[i]) +
                                      " (it takes no arguments but --json)");
        json = true;
    }
    std::vector<HistPerson> rows;
    DbResult r = ListPeople(db, &rows);
    if (!r.ok())
        return Failed(db, r, err);
    // The opening "[" makes the size 1, so a size above 1 means a row is already there and a comma
    // is due. Two rows give "[\nA,\nB\n]\n", none gives "[]\n".
    std::string o = json ? "[" : "";
    for (const HistPerson& p : rows)
        o += json ? std::string(o.size() > 1 ? ",\n" : "\n") + PersonJson(p) : PersonLine(p);
    if (json)
        o += rows.empty() ? "]\n" : "\n]\n";
    fputs(json ? o.c_str() : PrintableLines(o).c_str(), out);
    return HistDone;
}

int Rename(Db& db, int argc, char** argv, FILE* out, FILE* err)
{
    // argc counts the word rename too, so 3 means exactly OLD and NEW.
    if (argc != 3 || !*argv[2])
        return HistUsage(err, "person rename needs OLD NEW");
    HistPerson p;
    bool found = false;
    std::string refused;
    // found serves both calls: RenamePerson sets it again, so the one test below covers a person
    // missing at either step.
    DbResult r = FindPerson(db, argv[1], &p, &found);
    if (r.ok() && found)
        r = RenamePerson(db, p.id, argv[2], &found, &refused);
    if (!r.ok())
        return Failed(db, r, err);
    if (!found)
        return Refused(err, "person rename: no person " + std::string(argv[1]));
    if (!refused.empty())
        return Refused(err, "person rename: " + refused);
    // p was read before the renaming, so p.name is still the old name here.
    fputs(PrintableLines("renamed person " + std::to_string(p.id) + " " + p.name + " to " +
                         argv[2] + "\n")
              .c_str(),
          out);
    return HistDone;
}

} // namespace

int CmdPerson(Db& db, int argc, char** argv, FILE* out, FILE* err)
{
    const char* what = argc > 0 ? argv[0] : "";
    if (!strcmp(what, "add"))
        return Add(db, argc, argv, out, err);
    if (!strcmp(what, "list"))
        return List(db, argc, argv, out, err);
    if (!strcmp(what, "rename"))
        return Rename(db, argc, argv, out, err);
    return HistUsage(err, "person needs add, list or rename");
}
