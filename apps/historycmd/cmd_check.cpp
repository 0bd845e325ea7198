// glytab-history check: SQLite's integrity checks and the schema version.
#include "history/check.h"
#include "history/why.h"
#include "historycmd/cmds.h"
#include "platform/access.h"
#include "platform/printable.h"

#include <string>

// Runs the integrity check and prints either one ok line or the problems with a count, both on
// out. A check that cannot run is told on err and returns HistDbFailed, as found problems do. In
// between, the history file and its folder are tested for access by others, which prints notes on
// err and leaves the status alone.
int CmdCheck(Db& db, int argc, char** argv, FILE* out, FILE* err)
{
    if (argc > 0)
        return HistUsage(err, "check takes no arguments");
    HistCheck c;
    DbResult r = CheckHistory(db, &c);
    std::string file = HistoryFileName(db);
    if (!r.ok()) {
        fprintf(err, "glytab-history: %s: %s\n", file.c_str(), HistoryWhy(r).c_str());
        return HistDbFailed;
    }
    // health data: said, not a problem, so an older history still takes
    // its downloads
    std::string folder = file.substr(0, file.find_last_of('/') + 1);
    // With no slash in the name, npos + 1 wraps to 0 and the folder comes out empty, so "." stands
    // in for it.
    for (const std::string& f : {file, folder.empty() ? std::string(".") : folder}) {
        unsigned mode = 0;
        if (OthersMayRead(f, &mode))
            fputs(PrintableLines("glytab-history: note: " + f + " may be read by others (mode " +
                                 std::to_string(mode >> 6 & 7) + std::to_string(mode >> 3 & 7) +
                                 std::to_string(mode & 7) + "): chmod go-rwx '" + f + "'\n")
                      .c_str(),
                  err);
    }
    if (c.problems.empty()) {
        fprintf(out, "ok, schema version %lld\n", (long long)c.version);
        return HistDone;
    }
    // a damaged line's bytes may be anything
    for (const std::string& p : c.problems)
        fputs(PrintableLines(file + ": " + p + "\n").c_str(), out);
    fprintf(out, "%zu %s, schema version %lld\n", c.problems.size(),
            c.problems.size() == 1 ? "problem" : "problems", (long long)c.version);
    return HistDbFailed;
}
