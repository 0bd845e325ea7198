// The report's records from dump files or from the history.
#include "report/input.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <sys/stat.h>

#include "dump/dumpline.h"
#include "dump/fields.h"
#include "history/open.h"
#include "history/records.h"
#include "history/why.h"
#include "platform/printable.h"
#include "reading/identity.h"
#include "report/dumpread.h"
#include "select/events.h"

static const char Prog[] = "glytab-report: ";

bool UnitsAreMmol(const std::string& units)
{
    size_t a = units.find_first_not_of(' ');
    return a != std::string::npos && strncasecmp(units.c_str() + a, "mmol", 4) == 0;
}

// Oldest first; records of the same second keep their order.
static void SortRecs(std::vector<RepRec>* recs)
{
    std::stable_sort(recs->begin(), recs->end(), [](const RepRec& a, const RepRec& b) {
        return WallSeconds(a.at) < WallSeconds(b.at);
    });
}

static int MeterIndex(RepSource* src, const std::string& serial, bool profile, bool mmol)
{
    for (size_t k = 0; k < src->meters.size(); ++k)
        if (src->meters[k].serial == serial)
            return int(k);
    src->meters.push_back({serial, profile});
    src->mmol.push_back(mmol);
    return int(src->meters.size() - 1);
}

static RepRec MakeRec(const Reading& r, int meter, bool meterTime)
{
    RepRec rr;
    rr.rec = r;
    rr.at = ReadingTime(r, meterTime);
    rr.meter = meter;
    // the Profile's name of an event 1-15
    if (r.profile && r.event > 0 && r.event < 16)
        rr.eventName = EvtNames[r.event].name;
    return rr;
}

static void SayLine(const std::string& name, int line, const std::string& what, FILE* err)
{
    fprintf(err, "%s%s:%s%s\n", Prog, name.c_str(),
            line ? (std::to_string(line) + ": ").c_str() : " ", PrintableLines(what).c_str());
}

int ReadDumpFiles(const std::vector<const char*>& files, const char* meter, RepSource* src,
                  FILE* err)
{
    // one rule for every file: a reading another file held already (in any
    // form) is new only past the count the one file that held it most
    ReadingMerger merger;
    std::vector<size_t> at; // each ref given to the merger: its record in src->recs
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
        while (RepReadLine(in, &line))
            lines.push_back(line);
        bool bad = ferror(in);
        int readErr = errno;
        fclose(in);
        if (bad) {
            fprintf(err, "%s%s: read error: %s\n", Prog, name.c_str(), strerror(readErr));
            return RepBadInput;
        }
        RepDump dump;
        std::string why;
        if (!RepReadDump(lines, &dump, &why)) {
            fprintf(err, "%s%s:%s%s\n", Prog, name.c_str(),
                    why[0] >= '0' && why[0] <= '9' ? "" : " ", PrintableLines(why).c_str());
            return RepBadInput;
        }
        for (const RepDumpErr& e : dump.errors)
            SayLine(name, e.line, e.what, err);
        if (src->title.empty())
            src->title = dump.title;
        if (meter && dump.serial != meter)
            continue;
        anyOfMeter = true;
        int m = MeterIndex(src, dump.serial, dump.profile, UnitsAreMmol(dump.units));
        std::vector<int64_t> refs(dump.readings.size());
        for (size_t k = 0; k < refs.size(); ++k)
            refs[k] = int64_t(at.size() + k);
        at.resize(at.size() + refs.size(), 0);
        std::vector<MergeFate> fates = merger.Add(dump.readings, refs);
        for (size_t k = 0; k < fates.size(); ++k) {
            const MergeFate& f = fates[k];
            if (f.what == MergeFresh) {
                at[size_t(refs[k])] = src->recs.size();
                src->recs.push_back(MakeRec(dump.readings[k], m, true));
            } else if (f.what == MergeReveals) {
                size_t i = at[size_t(f.replaces)];
                at[size_t(refs[k])] = i;
                src->recs[i] = MakeRec(dump.readings[k], m, true);
            }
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
    std::string named = path + ": ", w = why;
    if (w.compare(0, named.size(), named) == 0)
        w.erase(0, named.size());
    fputs(PrintableLines(Prog + named + w + "\n").c_str(), err);
    return RepDbFailed;
}

// One meter's readings, each line read in the date order of the download
// that first held it and given that download's clock offset.
static DbResult ReadMeter(Db& db, const HistMeter& hm, bool meterTime, RepSource* src, FILE* err)
{
    std::vector<HistDownloadHdr> downloads;
    std::vector<HistRecord> records;
    DbResult r = ReadDownloadHdrs(db, hm.id, &downloads);
    if (r.ok())
        r = ReadRecords(db, hm.id, &records);
    if (!r.ok())
        return r;
    struct Way {
        int order = OrderNone;
        bool hasOffset = false;
        int64_t offset = 0;
    };
    std::map<int64_t, Way> ways;
    int lastOrder = OrderNone;
    for (const HistDownloadHdr& d : downloads) {
        DumpHdrRec h{};
        Way w;
        if (ReadDumpHdr(d.header.c_str(), &h))
            w.order = HdrDateOrder(h.DateFmt);
        w.hasOffset = d.hasOffset;
        w.offset = d.hasOffset ? TrueOffset(d.clockOffset) : 0;
        ways[d.id] = w;
        if (w.order != OrderNone)
            lastOrder = w.order;
    }
    int m = MeterIndex(src, hm.serial, hm.profile, UnitsAreMmol(hm.units));
    std::string name = PrintableLines(hm.serial);
    for (const HistRecord& rec : records) {
        auto it = ways.find(rec.first);
        Way w = it != ways.end() ? it->second : Way{};
        if (w.order == OrderNone)
            w.order = lastOrder;
        Reading rd;
        std::string why;
        if (w.order == OrderNone || !ReadingFromLine(rec.line, w.order, &rd, &why)) {
            fprintf(err, "%smeter %s: %s: %s\n", Prog, name.c_str(),
                    PrintableLines(rec.line).c_str(),
                    w.order == OrderNone ? "no date order" : PrintableLines(why).c_str());
            continue;
        }
        rd.id = rec.id;
        rd.serial = hm.serial;
        rd.profile = hm.profile;
        rd.hasOffset = w.hasOffset;
        rd.offset = w.offset;
        rd.times = rec.times;
        RepRec rr = MakeRec(rd, m, meterTime);
        for (int t = 0; t < rec.times; ++t)
            src->recs.push_back(rr);
    }
    return r;
}

int ReadHistory(const std::string& path, const char* meter, bool meterTime, RepSource* src,
                FILE* err)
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
        meters.push_back(m);
    } else {
        r = ReadMeters(db, &meters);
    }
    for (size_t k = 0; r.ok() && k < meters.size(); ++k)
        r = ReadMeter(db, meters[k], meterTime, src, err);
    if (!r.ok())
        return DbFailed(path, HistoryWhy(r), err);
    SortRecs(&src->recs);
    return RepDone;
}
