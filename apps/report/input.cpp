// The report's records from dump files or from the history.
#include "report/input.h"
#include "export/load.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <sys/stat.h>
#include <tuple>

#include "dump/dumpline.h"
#include "dump/fields.h"
#include "history/open.h"
#include "history/records.h"
#include "history/why.h"
#include "historycmd/export_gather.h"
#include "platform/printable.h"

// Collects records from several dump files or from a history database into one RepSource, sorted
// by time. ReadDumpFiles loads each file, drops the records that earlier files already gave and
// appends the rest; ReadHistory opens the database and gathers meter by meter. Both go through
// MeterIndex and AddRec, so a record names its meter by an index into src->meters, and both sort
// once at the end. Until RepDone is returned, src may hold just part of the records, unsorted.
static const char Prog[] = "glytab-report: ";

// Skips leading spaces and compares four letters without regard to case: "MMOL/L" gives true, "
// MG/DL" false, and so does an empty or blank field.
bool UnitsAreMmol(const std::string& units)
{
    size_t a = units.find_first_not_of(' ');
    return a != std::string::npos && strncasecmp(units.c_str() + a, "mmol", 4) == 0;
}

// A sort key, not a count of seconds: each factor is above its field's highest value (13 for
// months, 32 for days), so a later time gives a larger number, but the difference of two keys is
// no duration.
static int64_t Wall(const ExpRec& r)
{
    return ((((int64_t(r.y) * 13 + r.mo) * 32 + r.d) * 24 + r.h) * 60 + r.mi) * 60 + r.s;
}

// Oldest first; records of the same second keep their order.
static void SortRecs(std::vector<RepRec>* recs)
{
    std::stable_sort(recs->begin(), recs->end(),
                     [](const RepRec& a, const RepRec& b) { return Wall(a.rec) < Wall(b.rec); });
}

// The first call for a serial number fixes its profile flag and units; later calls just find it.
// meters and mmol must grow together, as one index serves both.
static int MeterIndex(RepSource* src, const std::string& serial, bool profile, bool mmol)
{
    for (size_t k = 0; k < src->meters.size(); ++k)
        if (src->meters[k].serial == serial)
            return int(k);
    src->meters.push_back({serial, profile});
    src->mmol.push_back(mmol);
    return int(src->meters.size() - 1);
}

static void AddRec(RepSource* src, const ExpDump& dump, const ExpRec& r, int meter)
{
    RepRec rr;
    rr.rec = r;
    rr.meter = meter;
    // The text is looked up now, while the dump that the event number belongs to still exists.
    rr.eventName = r.event > 0 ? EventText(dump, r.event) : "";
    src->recs.push_back(rr);
}

// What makes two records the same record of a meter.
using RecKey = std::tuple<int64_t, int, int, double, double, int, double, double>;
// The serial number is not in the key, because the counts are kept in a map per meter.
static RecKey KeyOf(const ExpRec& r)
{
    return {Wall(r), r.kind, r.event, r.mgdl, r.mmol, r.insulinType, r.units, r.grams};
}

int ReadDumpFiles(const std::vector<const char*>& files, const char* meter, RepSource* src,
                  FILE* err)
{
    // how many times each meter's records were taken so far: a later file
    // adds only those it holds more often (overlapping downloads)
    std::map<std::string, std::map<RecKey, int>> taken;
    bool anyOfMeter = false;
    for (const char* file : files) {
        std::string name = PrintableLines(file);
        FILE* in = fopen(file, "rb");
        if (!in) {
            fprintf(err, "%s%s: %s\n", Prog, name.c_str(), strerror(errno));
            return RepBadInput;
        }
        std::vector<std::string> lines;
        std::string line;
        while (ReadTextLine(in, &line))
            lines.push_back(line);
        bool bad = ferror(in);
        // Saved before fclose, which may change errno.
        int readErr = errno;
        fclose(in);
        if (bad) {
            fprintf(err, "%s%s: read error: %s\n", Prog, name.c_str(), strerror(readErr));
            return RepBadInput;
        }
        ExpDump dump;
        std::string why;
        if (LoadDumpLines(lines, OrderNone, true, &dump, &why) == LoadFailed) {
            // A reason that starts with a digit follows the colon directly, so it reads as
            // "file:line"; others get a space.
            fprintf(err, "%s%s:%s%s\n", Prog, name.c_str(),
                    why[0] >= '0' && why[0] <= '9' ? "" : " ", PrintableLines(why).c_str());
            return RepBadInput;
        }
        for (const ExpErr& e : dump.errors)
            fprintf(err, "%s%s:%s%s\n", Prog, name.c_str(),
                    e.line ? (std::to_string(e.line) + ": ").c_str() : " ",
                    PrintableLines(e.what).c_str());
        // the title and the header's units
        std::string hdr;
        for (const std::string& l : lines) {
            if (l.compare(0, 4, "TTL:") == 0) {
                if (src->title.empty())
                    src->title = l.substr(4, 66);
                continue;
            }
            if (l == "PROFILE:")
                continue;
            hdr = l;
            break;
        }
        DumpHdrRec h{};
        ReadDumpHdr(hdr.c_str(), &h);
        if (meter && dump.serial != meter)
            continue;
        anyOfMeter = true;
        int m = MeterIndex(src, dump.serial, dump.profile, UnitsAreMmol(h.Units));
        std::map<RecKey, int>& had = taken[dump.serial];
        std::map<RecKey, int> here;
        for (const ExpRec& r : dump.recs) {
            // here counts within this file, had is the highest count of the files so far. With a
            // record twice in the first file and three times in the second, the second's first two
            // are skipped and its third is added: three in all, not five.
            RecKey k = KeyOf(r);
            if (++here[k] <= had[k])
                continue;
            had[k] = here[k];
            AddRec(src, dump, r, m);
        }
    }
    if (meter && !anyOfMeter) {
        fprintf(err, "%sno dump file of meter %s\n", Prog, PrintableLines(meter).c_str());
        return RepBadInput;
    }
    SortRecs(&src->recs);
    return RepDone;
}

static int DbFailed(const std::string& path, const std::string& why, FILE* err)
{
    // The reason may already begin with the path; it is cut off there so that the message names it
    // once.
    std::string named = path + ": ", w = why;
    if (w.compare(0, named.size(), named) == 0)
        w.erase(0, named.size());
    fputs(PrintableLines(Prog + named + w + "\n").c_str(), err);
    return RepDbFailed;
}

int ReadHistory(const std::string& path, const char* meter, RepSource* src, FILE* err)
{
    // a report reads the history: it makes none where there is none
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return DbFailed(path, strerror(errno), err);
    Db db;
    DbResult r = OpenHistory(db, path);
    if (!r.ok())
        return DbFailed(path, HistoryWhy(r), err);
    std::vector<HistMeter> meters;
    if (meter) {
        HistMeter m;
        bool found = false;
        r = FindMeter(db, meter, &m, &found);
        if (r.ok() && !found) {
            fprintf(err, "%sno meter %s in the history\n", Prog, PrintableLines(meter).c_str());
            return RepBadInput;
        }
        // After a failed query this entry is of no use, but the loop below does not run unless r
        // is ok, and the failure is reported after it.
        meters.push_back(m);
    } else {
        r = ReadMeters(db, &meters);
    }
    for (size_t k = 0; r.ok() && k < meters.size(); ++k) {
        const HistMeter& hm = meters[k];
        HistMeterDump md;
        r = GatherMeter(db, hm, false, &md);
        if (!r.ok())
            break;
        for (const std::string& e : md.errors)
            fprintf(err, "%smeter %s: %s\n", Prog, PrintableLines(hm.serial).c_str(),
                    PrintableLines(e).c_str());
        int m = MeterIndex(src, hm.serial, hm.profile, UnitsAreMmol(hm.units));
        for (const ExpRec& rec : md.dump.recs)
            AddRec(src, md.dump, rec, m);
    }
    if (!r.ok())
        return DbFailed(path, HistoryWhy(r), err);
    SortRecs(&src->recs);
    return RepDone;
}
