// glytab-history export: the history's readings in time order, every meter
// (or one, or one person's) in one CSV list, one JSON document, one .xlsx
// sheet or one FHIR Bundle, each reading written as it is read. The list
// and the sheet keep the readings set aside, with their flag; the JSON and
// the Bundle, which go to other systems, leave them out.
#include "historycmd/cmds.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "companion/meters.h"
#include "companion/output.h"
#include "export/csv.h"
#include "export/fhir.h"
#include "export/fields.h"
#include "export/nightscout.h"
#include "export/workbook.h"
#include "historycmd/export_args.h"
#include "history/people.h"
#include "historycmd/hist_readings.h"
#include "platform/printable.h"
#include "reading/flag.h"

static const char Prog[] = "glytab-history: export: ";

// Text is handed to the output in pieces of about this size.
enum { Piece = 1 << 16 };

namespace {

struct Run {
    Db& db;
    const ReadingQuery& q;
    Output& out;
    FILE* err;
    std::map<int64_t, bool> mmol; // each download's units, for its HIGHs
    std::string text;
    int leftOut[RdCarb + 1] = {};
    int setAside = 0; // readings the form would take, left out for their flag
};

void Flush(Run* run, bool all)
{
    if (run->text.size() >= Piece || (all && !run->text.empty())) {
        OutputText(&run->out, run->text);
        run->text.clear();
    }
}

// Each reading of the query to take.
template <class Take>
DbResult Each(Run* run, Take take)
{
    ReadingCursor c;
    DbResult r = OpenReadings(run->db, run->q, &c);
    Reading rd;
    bool got = true;
    while (r.ok() && (r = NextReading(&c, &rd, &got)).ok() && got) {
        auto units = run->mmol.find(rd.download);
        if (units != run->mmol.end())
            HighUnits(&rd, units->second);
        take(rd);
    }
    return r;
}

DbResult Csv(Run* run)
{
    run->text = CsvHeader(CsvClock);
    return Each(run, [&](const Reading& rd) {
        ExportTime t = ExportTimeOf(rd, run->q.meterTime);
        for (int c = 0; c < rd.times; ++c)
            CsvRow(rd, t, CsvClock, &run->text);
        Flush(run, false);
    });
}

// Entries, then treatments: the readings read twice, so that neither list
// is held. The treatments hold each glucose reading again as a BG Check,
// as upload sends it by default.
DbResult Json(Run* run)
{
    NsDoc doc;
    run->text = NsDocStart();
    DbResult r;
    for (bool entries : {true, false}) {
        NsStream s;
        std::vector<NsItem> ready;
        auto write = [&] {
            for (const NsItem& it : ready)
                if (it.r.flag == FlagNone)
                    run->text +=
                        NsDocItem(&doc, !entries && it.kind == NsEntry ? NsBgCheckJson(it.r, it.at)
                                                                       : NsItemJson(it.r, it.at));
            ready.clear();
            Flush(run, false);
        };
        r = Each(run, [&](const Reading& rd) {
            // one set aside is fed all the same (its items unwritten), so
            // that the seconds of the others stay as they were
            int kind = NsKindOf(rd);
            if (entries && kind == NsLeftOut)
                run->leftOut[rd.kind] += rd.times;
            else if (entries && rd.flag != FlagNone)
                run->setAside += rd.times;
            if (kind == NsLeftOut || (entries && kind != NsEntry))
                return;
            NsFeed(&s, rd, ExportTimeOf(rd, run->q.meterTime), 0, &ready);
            write();
        });
        if (!r.ok())
            return r;
        NsFlush(&s, &ready);
        write();
        run->text += entries ? NsDocEntriesEnd(&doc) : NsDocEnd(&doc);
    }
    return r;
}

// The Bundle as the readings come: nothing of it held but the piece.
DbResult Fhir(Run* run, const FhirPatient& p)
{
    FhirDoc doc;
    run->text = FhirDocStart(&doc, p);
    DbResult r = Each(run, [&](const Reading& rd) {
        if (FhirSetAside(rd))
            run->setAside += rd.times; // and fed all the same: its copies are counted
        else if (!FhirTakes(rd)) {
            run->leftOut[rd.kind] += rd.times;
            return;
        }
        ExportTime t = ExportTimeOf(rd, run->q.meterTime);
        run->text += FhirDocReading(&doc, rd, t);
        Flush(run, false);
    });
    run->text += FhirDocEnd(&doc);
    return r;
}

DbResult Sheet(Run* run, std::string* why, bool* written)
{
    XlsxSheet x;
    *written = XlsxBegin(&x, OutputFile(&run->out), CsvClock, why);
    if (!*written)
        return {};
    DbResult r = Each(run, [&](const Reading& rd) {
        ExportTime t = ExportTimeOf(rd, run->q.meterTime);
        for (int c = 0; c < rd.times; ++c)
            XlsxRow(&x, rd, t);
    });
    *written = XlsxEnd(&x, why) && r.ok();
    return r;
}

} // namespace

int CmdExport(Db& db, int argc, char** argv, FILE* out, FILE* err)
{
    HistArgs a;
    std::string why;
    if (!ReadHistArgs(argc, argv, ArgForm | ArgZone | ArgClock | ArgOut | ArgPerson, &a, &why))
        return HistUsage(err, "export: " + why);
    ZoneInUse zone;
    if (!zone.Use(a.zone, &why)) {
        fprintf(err, "%s%s\n", Prog, PrintableLines(why).c_str());
        return HistBadInput;
    }
    std::vector<HistMeter> meters;
    bool found;
    DbResult r = PickMeters(db, a.meter, &meters, &found);
    if (r.ok() && !found) {
        fprintf(err, "%sno meter %s in the history\n", Prog, PrintableLines(a.meter).c_str());
        return HistBadInput;
    }
    if (!r.ok()) {
        fprintf(err, "%s%s\n", Prog, r.message.c_str());
        return HistDbFailed;
    }
    HistPerson person;
    if (a.person) {
        r = FindPerson(db, a.person, &person, &found);
        if (!r.ok()) {
            fprintf(err, "%s%s\n", Prog, r.message.c_str());
            return HistDbFailed;
        }
        if (!found)
            return HistUsage(err, "export: no person " + std::string(a.person) + " in the history");
    }
    std::map<int64_t, bool> units;
    r = ReadDownloadUnits(db, meters, &units);
    if (!r.ok()) {
        fprintf(err, "%s%s\n", Prog, r.message.c_str());
        return HistDbFailed;
    }
    ReadingQuery q = HistQueryOf(a.meter ? &meters[0] : nullptr, a.days, a.meterTime);
    q.person = a.person ? person.id : 0;
    const char* name = a.xlsx ? a.xlsx : a.fhir ? a.fhir : a.file;
    std::string shown = PrintableLines(name ? name : "-");
    Output o;
    if (!OutputOpen(&o, name, out, a.xlsx != nullptr, &why)) {
        fprintf(err, "%scan't write %s: %s\n", Prog, shown.c_str(), why.c_str());
        return HistBadInput;
    }
    Run run{db, q, o, err, std::move(units), {}};
    bool written = true;
    if (a.csv)
        r = Csv(&run);
    else if (a.json)
        r = Json(&run);
    else if (a.fhir)
        r = Fhir(&run, a.person ? FhirPatientOf(person)
                                : FhirPatient{a.patient ? a.patient : "", a.born ? a.born : "",
                                              a.id ? a.id : ""});
    else
        r = Sheet(&run, &why, &written);
    if (!r.ok()) {
        OutputAbandon(&o);
        fprintf(err, "%s%s\n", Prog, r.message.c_str());
        return HistDbFailed;
    }
    if (!written) {
        OutputAbandon(&o);
        fprintf(err, "%scan't write %s: %s\n", Prog, shown.c_str(), why.c_str());
        return HistBadInput;
    }
    Flush(&run, true);
    if (!OutputClose(&o, &why)) {
        fprintf(err, "%scan't write %s: %s\n", Prog, shown.c_str(), why.c_str());
        // the standard output's failure is every command's: status 1
        return !name || !strcmp(name, "-") ? HistLeftOut : HistBadInput;
    }
    std::string left = LeftOutText(run.leftOut, run.setAside);
    if (!left.empty())
        fprintf(err, "%snot in the %s: %s\n", Prog, a.fhir ? "FHIR Bundle" : "JSON", left.c_str());
    return HistDone;
}
