// glytab-history meters: one line per meter, its fields separated by tabs
// (under a header line on a terminal), or the rows as JSON with --json.
#include <cstring>
#include <string>
#include <vector>

#include "history/list.h"
#include "history/why.h"
#include "historycmd/cmds.h"
#include "historycmd/listrows.h"
#include "platform/home.h"
#include "platform/printable.h"

int CmdMeters(Db& db, int argc, char** argv, FILE* out, FILE* err)
{
    bool json = false;
    for (int i = 0; i < argc; ++i) {
        if (strcmp(argv[i], "--json") != 0)
            return HistUsage(err, "meters: unknown argument " + std::string(argv[i]) +
                                      " (meters takes no arguments but --json)");
        json = true;
    }
    std::vector<HistMeterRow> rows;
    DbResult r = ListMeters(db, &rows);
    if (!r.ok()) {
        fprintf(err, "glytab-history: %s: %s\n", HistoryFileName(db).c_str(),
                HistoryWhy(r).c_str());
        return HistDbFailed;
    }
    if (json) {
        fputs(MetersJson(rows).c_str(), out);
        return HistDone;
    }
    if (StreamIsTerminal(out))
        fputs(MetersHeaderLine().c_str(), out);
    for (const HistMeterRow& m : rows)
        fputs(PrintableLines(MeterLine(m)).c_str(), out);
    return HistDone;
}
