// glytab-history downloads: one line per download or import, its fields
// separated by tabs (under a header line on a terminal), or the rows as
// JSON with --json.
#include <cstring>
#include <string>
#include <vector>

#include "history/list.h"
#include "history/why.h"
#include "historycmd/cmds.h"
#include "historycmd/listrows.h"
#include "platform/home.h"
#include "platform/printable.h"

// Lists the history's downloads, for one meter or for all, after reading the arguments. A named
// meter is looked up first, so that an unknown serial is refused with HistBadInput rather than
// shown as an empty list. Both database steps report their failures through one helper, which
// returns HistDbFailed.
static int Failed(Db& db, const DbResult& r, FILE* err)
{
    fprintf(err, "glytab-history: %s: %s\n", HistoryFileName(db).c_str(), HistoryWhy(r).c_str());
    return HistDbFailed;
}

int CmdDownloads(Db& db, int argc, char** argv, FILE* out, FILE* err)
{
    std::string serial;
    bool json = false;
    for (int i = 0; i < argc; ++i) {
        if (!strcmp(argv[i], "--json")) {
            json = true;
        } else if (!strcmp(argv[i], "--meter") && i + 1 < argc && argv[i + 1][0]) {
            // An empty value, as from an unset shell variable, matches neither form and ends as a
            // usage error; taken as a serial it would list every meter. When --meter is repeated
            // the last one counts.
            serial = argv[++i];
        } else if (!strncmp(argv[i], "--meter=", 8) && argv[i][8]) {
            serial = argv[i] + 8;
        } else {
            return HistUsage(err, !strncmp(argv[i], "--meter", 7)
                                      ? "downloads: --meter needs a serial number"
                                      : "downloads: unknown argument " + std::string(argv[i]));
        }
    }
    DbResult r;
    if (!serial.empty()) {
        bool known = false;
        r = HasMeter(db, serial, &known);
        if (!r.ok())
            return Failed(db, r, err);
        if (!known) {
            std::string msg = "glytab-history: no meter " + serial + " in the history\n";
            fputs(PrintableLines(msg).c_str(), err);
            return HistBadInput;
        }
    }
    std::vector<HistDownloadRow> rows;
    r = ListDownloads(db, serial, &rows);
    if (!r.ok())
        return Failed(db, r, err);
    if (json) {
        fputs(DownloadsJson(rows).c_str(), out);
        return HistDone;
    }
    // The header is for a reader at a terminal; piped output holds rows only.
    if (StreamIsTerminal(out))
        fputs(DownloadsHeaderLine().c_str(), out);
    for (const HistDownloadRow& d : rows)
        fputs(PrintableLines(DownloadLine(d)).c_str(), out);
    return HistDone;
}
