// glytab-history dump: a meter's readings from the history as a raw dump
// file that glytab reads back with R of the dump menu.
#include "historycmd/cmds.h"

#include <cstring>
#include <string>
#include <vector>

#include "dump/buffer.h"
#include "historycmd/dump_file.h"
#include "companion/meters.h"
#include "historycmd/export_args.h"
#include "historycmd/hist_readings.h"
#include "platform/printable.h"

// Turns one meter's stored readings into a dump file: the meter is picked, its download headers
// and readings are read, the readings are laid out as lines, and a header is made to match their
// number. Nothing is written until the count and the header have both passed. Readings that could
// not be used are named on err and turn an otherwise good run's status into HistLeftOut.
static const char Prog[] = "glytab-history: dump: ";

// A dump holds as many records as the buffer has lines after the header.
enum { MaxDumpRecords = MaxDumpLines - 1 };

int CmdDump(Db& db, int argc, char** argv, FILE* out, FILE* err)
{
    HistArgs a;
    std::string why;
    if (!ReadHistArgs(argc, argv, ArgOut, &a, &why))
        return HistUsage(err, "dump: " + why);
    if (!a.meter || !a.file)
        return HistUsage(err, !a.meter ? "dump: no meter given (--meter SERIAL)"
                                       : "dump: no file given (-o FILE)");
    std::string meter = PrintableLines(a.meter);
    std::vector<HistMeter> meters;
    bool found;
    DbResult r = PickMeters(db, a.meter, &meters, &found);
    // r is tested first because found has no starting value and means nothing after a failed
    // query. Past the error return below, meters[0] is relied on.
    if (r.ok() && !found) {
        fprintf(err, "%sno meter %s in the history\n", Prog, meter.c_str());
        return HistBadInput;
    }
    std::vector<HistDownloadHdr> downloads;
    std::vector<Reading> list;
    std::vector<std::string> errors;
    if (r.ok())
        r = ReadDownloadHdrs(db, meters[0].id, &downloads);
    if (r.ok())
        r = ReadMeterOrder(db, meters[0], a.days, &list, &errors);
    if (!r.ok()) {
        fprintf(err, "%s%s\n", Prog, r.message.c_str());
        return HistDbFailed;
    }
    for (const std::string& e : errors)
        fprintf(err, "%s%s\n", Prog, PrintableLines(e).c_str());
    // These point into list, which must stay unchanged until the file is written. A reading with
    // times 3 gives three equal lines, so n counts records, not list entries.
    std::vector<const std::string*> lines;
    for (const Reading& rd : list)
        for (int k = 0; k < rd.times; ++k)
            lines.push_back(&rd.line);
    int n = int(lines.size());
    if (n > MaxDumpRecords) {
        fprintf(err,
                "%s%d readings of meter %s, more than a dump holds (%d): choose fewer with "
                "--since\n",
                Prog, n, meter.c_str(), MaxDumpRecords);
        return HistBadInput;
    }
    std::string hdr;
    // The last download's header serves as the model, with n as the new record count; with no
    // downloads, back() would be undefined, hence the test before it.
    if (downloads.empty() ||
        !DumpHeaderFor(downloads.back().header, n, meters[0].profile ? 'I' : 'P', &hdr)) {
        fprintf(err, "%smeter %s: no usable header\n", Prog, meter.c_str());
        return HistDbFailed;
    }
    std::string file = PrintableLines(a.file);
    if (!WriteDumpFile(a.file, out, meters[0].profile, hdr, lines, &why)) {
        fprintf(err, "%scan't write %s: %s\n", Prog, file.c_str(), why.c_str());
        return HistBadInput;
    }
    // a dump on the standard output leaves it to the dump alone
    fprintf(strcmp(a.file, "-") ? out : err, "%s: %d records\n", file.c_str(), n);
    return errors.empty() ? HistDone : HistLeftOut;
}
