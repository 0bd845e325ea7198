// glytab-history export: the history's readings as glytab-export writes a
// dump, every meter (or one) in one CSV list, one JSON document or one
// .xlsx sheet.
#include "historycmd/cmds.h"

#include <string>
#include <vector>

#include "export/write.h"
#include "export/xlsx.h"
#include "historycmd/export_args.h"
#include "platform/printable.h"

static const char Prog[] = "glytab-history: ";

// Collects every meter in memory in the chosen form and writes only at the end, so a database
// failure halfway leaves out empty and no workbook begun.
int CmdExport(Db& db, int argc, char** argv, FILE* out, FILE* err)
{
    HistArgs a;
    std::string why;
    if (!ReadHistArgs(argc, argv, ArgForm | ArgZone | ArgClock, &a, &why)) {
        fprintf(err, "%sexport: %s\n", Prog, PrintableLines(why).c_str());
        return HistBadInput;
    }
    ZoneInUse zone;
    if (!zone.Use(a.zone, &why)) {
        fprintf(err, "%sexport: %s\n", Prog, PrintableLines(why).c_str());
        return HistBadInput;
    }
    std::vector<HistMeter> meters;
    DbResult r;
    if (a.meter) {
        HistMeter m;
        bool found = false;
        r = FindMeter(db, a.meter, &m, &found);
        if (r.ok() && !found) {
            fprintf(err, "%sexport: no meter %s in the history\n", Prog,
                    PrintableLines(a.meter).c_str());
            return HistBadInput;
        }
        meters.push_back(m);
    } else {
        r = ReadMeters(db, &meters);
    }

    // The header row is put in before any meter, so a history without meters still gives a CSV
    // with its columns named.
    std::string text = a.csv ? CsvHeader() : "";
    JsonParts parts;
    std::vector<ExpDump> sheet;
    bool leftOut = false;
    for (const HistMeter& m : meters) {
        // A failed FindMeter or ReadMeters is caught here. After FindMeter the list then holds a
        // meter that was never filled in, and this test keeps it from GatherMeter.
        if (!r.ok())
            break;
        HistMeterDump md;
        r = GatherMeter(db, m, a.clockCorrect, &md);
        if (!r.ok())
            break;
        for (const std::string& e : md.errors)
            fprintf(err, "%sexport: meter %s: %s\n", Prog, PrintableLines(m.serial).c_str(),
                    PrintableLines(e).c_str());
        // Taken before KeepDays cuts the dump, so a line left out makes the status HistLeftOut
        // whatever days were asked for.
        leftOut = leftOut || !md.errors.empty();
        KeepDays(&md, a.days);
        // CSV text and JSON parts grow meter by meter, while a workbook needs all dumps at once.
        // Moving the dump is fine because md is not used again in this turn.
        if (a.csv)
            CsvRows(md.dump, &text);
        else if (a.json)
            JsonAdd(md.dump, &parts);
        else
            sheet.push_back(std::move(md.dump));
    }
    if (!r.ok()) {
        fprintf(err, "%sexport: %s\n", Prog, r.message.c_str());
        return HistDbFailed;
    }
    if (a.xlsx) {
        if (!WriteXlsx(sheet, a.xlsx, &why)) {
            fprintf(err, "%sexport: can't write %s: %s\n", Prog, PrintableLines(a.xlsx).c_str(),
                    why.c_str());
            return HistBadInput;
        }
        return leftOut ? HistLeftOut : HistDone;
    }
    if (a.json) {
        std::string left;
        text = JsonDoc(parts, &left);
        if (!left.empty())
            fprintf(err, "%sexport: not in the JSON: %s\n", Prog, left.c_str());
    }
    fwrite(text.data(), 1, text.size(), out);
    return leftOut ? HistLeftOut : HistDone;
}
