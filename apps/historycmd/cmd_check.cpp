// glytab-history check: SQLite's integrity checks and the schema version.
#include "history/check.h"
#include "history/why.h"
#include "historycmd/cmds.h"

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
    if (c.problems.empty()) {
        fprintf(out, "ok, schema version %lld\n", (long long)c.version);
        return HistDone;
    }
    for (const std::string& p : c.problems)
        fprintf(out, "%s: %s\n", file.c_str(), p.c_str());
    fprintf(out, "%zu %s, schema version %lld\n", c.problems.size(),
            c.problems.size() == 1 ? "problem" : "problems", (long long)c.version);
    return HistDbFailed;
}
