// glytab-history meters: one line per meter, its fields separated by tabs
// (under a header line on a terminal), or the rows as JSON with --json:
// its readings, its person now, its last download and clock; a warning on
// standard error for a clock far off, which keeps the rows whole.
#include <cstring>
#include <string>
#include <vector>

#include "history/list.h"
#include "history/people.h"
#include "history/why.h"
#include "historycmd/cmds.h"
#include "historycmd/listrows.h"
#include "historycmd/periodargs.h"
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
    int64_t now = NowWall();
    for (HistMeterRow& m : rows) {
        HistPerson p;
        bool found = false;
        if (r.ok())
            r = PersonOfMeter(db, m.serial, now, &p, &found);
        if (found)
            m.person = p.name;
    }
    if (!r.ok()) {
        fprintf(err, "glytab-history: %s: %s\n", HistoryFileName(db).c_str(),
                HistoryWhy(r).c_str());
        return HistDbFailed;
    }
    for (const HistMeterRow& m : rows)
        if (ClockFarOff(m))
            fputs(PrintableLines("glytab-history: " + ClockWarning(m)).c_str(), err);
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
