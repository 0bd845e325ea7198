// glytab-history dump: a meter's readings from the history as a raw dump
// file that glytab reads back with R of the dump menu.
#include "historycmd/cmds.h"

#include <cstring>
#include <string>
#include <vector>

#include "dump/buffer.h"
#include "historycmd/dump_file.h"
#include "historycmd/export_args.h"
#include "platform/dosfile.h"
#include "platform/printable.h"

static const char Prog[] = "glytab-history: dump: ";

// A dump holds as many records as the buffer has lines after the header.
enum { MaxDumpRecords = MaxDumpLines - 1 };

// Gathers the meter's stored lines, cuts them to the days asked for, and only then makes a header
// that carries their number. The checks all come before WriteDumpFile, so a refused command leaves
// the file alone.
int CmdDump(Db& db, int argc, char** argv, FILE* out, FILE* err)
{
    HistArgs a;
    std::string why;
    if (!ReadHistArgs(argc, argv, ArgOut, &a, &why)) {
        fprintf(err, "%s%s\n", Prog, PrintableLines(why).c_str());
        return HistBadInput;
    }
    if (!a.meter || !a.file) {
        fprintf(err, "%s%s\n", Prog,
                !a.meter ? "no meter given (--meter SERIAL)" : "no file given (-o FILE)");
        return HistBadInput;
    }
    std::string meter = PrintableLines(a.meter);
    HistMeter m;
    bool found = false;
    DbResult r = FindMeter(db, a.meter, &m, &found);
    // found means something only when the call succeeded; a database failure falls through to the
    // one report below.
    if (r.ok() && !found) {
        fprintf(err, "%sno meter %s in the history\n", Prog, meter.c_str());
        return HistBadInput;
    }
    HistMeterDump md;
    // CmdExport passes its a.clockCorrect where false stands here: a dump is made without clock
    // correction.
    if (r.ok())
        r = GatherMeter(db, m, false, &md);
    if (!r.ok()) {
        fprintf(err, "%s%s\n", Prog, r.message.c_str());
        return HistDbFailed;
    }
    for (const std::string& e : md.errors)
        fprintf(err, "%smeter %s: %s\n", Prog, meter.c_str(), PrintableLines(e).c_str());
    KeepDays(&md, a.days);

    // Counted after KeepDays, so that --since can bring a long history under the limit. Zero is
    // not refused: the file then has a header and no records.
    int n = int(md.dump.recs.size());
    if (n > MaxDumpRecords) {
        fprintf(err,
                "%s%d readings of meter %s, more than a dump holds (%d): choose fewer with "
                "--since\n",
                Prog, n, meter.c_str(), MaxDumpRecords);
        return HistBadInput;
    }
    std::string hdr;
    if (!DumpHeaderFor(md.header, n, m.profile ? 'I' : 'P', &hdr)) {
        fprintf(err, "%smeter %s: no usable header\n", Prog, meter.c_str());
        return HistDbFailed;
    }
    std::vector<const std::string*> lines;
    lines.reserve(n);
    // from holds indexes into stored, and the pointers lead to strings inside md, so md must stay
    // as it is until WriteDumpFile has returned.
    for (int i : md.from)
        lines.push_back(&md.stored[i].line);
    int e = WriteDumpFile(a.file, m.profile, hdr, lines);
    if (e) {
        // DosNotFile is a code of its own, not an errno that strerror could explain.
        fprintf(err, "%scan't write %s: %s\n", Prog, PrintableLines(a.file).c_str(),
                e == DosNotFile ? "not a regular file" : strerror(e));
        return HistBadInput;
    }
    fprintf(out, "%s: %d records\n", PrintableLines(a.file).c_str(), n);
    return md.errors.empty() ? HistDone : HistLeftOut;
}
