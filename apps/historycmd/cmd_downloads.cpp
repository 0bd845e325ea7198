// glytab-history downloads: one line per download or import, its fields
// separated by tabs.
#include <cstring>
#include <string>
#include <vector>

#include "history/list.h"
#include "history/why.h"
#include "historycmd/cmds.h"
#include "historycmd/listtext.h"
#include "platform/printable.h"

// Prints a failed database call with the history's file name and gives back the exit status, so
// that a caller can return its result directly.
static int Failed(Db& db, const DbResult& r, FILE* err)
{
    fprintf(err, "glytab-history: %s: %s\n", HistoryFileName(db).c_str(), HistoryWhy(r).c_str());
    return HistDbFailed;
}

int CmdDownloads(Db& db, int argc, char** argv, FILE* out, FILE* err)
{
    std::string serial;
    for (int i = 0; i < argc; ++i) {
        // An empty SERIAL matches neither form and ends in the usage message, because an empty
        // serial stands for no --meter further down. Of several --meter the last one counts.
        if (!strcmp(argv[i], "--meter") && i + 1 < argc && argv[i + 1][0]) {
            serial = argv[++i];
        } else if (!strncmp(argv[i], "--meter=", 8) && argv[i][8]) {
            serial = argv[i] + 8;
        } else {
            fprintf(
                err,
                "glytab-history: downloads: %s\nusage: glytab-history downloads [--meter SERIAL]\n",
                !strncmp(argv[i], "--meter", 7) ? "--meter needs a serial number"
                                                : "unknown argument");
            return HistBadInput;
        }
    }
    DbResult r;
    // Asking for the meter first tells a serial that the history lacks, which is bad input, from a
    // known meter without downloads, which prints no line and ends with HistDone.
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
    for (const HistDownloadRow& d : rows) {
        // Missing values still get a text, "download" when there is no file and "-" when there is
        // no clock, so that a line keeps its six fields.
        std::string line = d.pcTime + "\t" + d.serial + "\t" +
                           (d.fromFile ? d.fileName : std::string("download")) + "\t" +
                           std::to_string(d.records) + "\t" + std::to_string(d.fresh) + "\t" +
                           (d.hasClock ? OffsetText(d.clockOffset) : std::string("-")) + "\n";
        fputs(PrintableLines(line).c_str(), out);
    }
    return HistDone;
}
