// glytab-history meters: one line per meter, its fields separated by tabs.
#include <string>
#include <vector>

#include "history/list.h"
#include "history/why.h"
#include "historycmd/cmds.h"
#include "historycmd/listtext.h"
#include "platform/printable.h"

// Prints a tab-separated line of six fields per meter: serial, model, units, number of readings,
// first and last date. The dates start as "-", so those columns have a text even if DateSpan sets
// neither. The rows are read completely before printing, so a failed query writes nothing to out.
int CmdMeters(Db& db, int argc, char** argv, FILE* out, FILE* err)
{
    if (argc > 0) {
        fputs("glytab-history: meters takes no arguments\n", err);
        return HistBadInput;
    }
    std::vector<HistMeterRow> rows;
    DbResult r = ListMeters(db, &rows);
    if (!r.ok()) {
        fprintf(err, "glytab-history: %s: %s\n", HistoryFileName(db).c_str(),
                HistoryWhy(r).c_str());
        return HistDbFailed;
    }
    for (const HistMeterRow& m : rows) {
        std::string first = "-", last = "-";
        DateSpan(m.dates, m.dateFmt, &first, &last);
        std::string line = m.serial + "\t" + m.model + "\t" + UnitsText(m.units) + "\t" +
                           std::to_string(m.readings) + "\t" + first + "\t" + last + "\n";
        fputs(PrintableLines(line).c_str(), out);
    }
    return HistDone;
}
