// The report's records from dump files or from the history.
#include "report/input.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <sys/stat.h>

#include "companion/infile.h"
#include "dump/fields.h"
#include "export/dumpfile.h"
#include "history/open.h"
#include "history/readings.h"
#include "history/records.h"
#include "history/why.h"
#include "platform/printable.h"
#include "reading/identity.h"
#include "report/period.h"
#include "report/stats.h"
#include "select/events.h"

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

// Oldest first; records of the same second keep their order. The times
// are sorted with their places, and each record moved once.
static void SortRecs(std::vector<RepRec>* recs)
{
    std::vector<std::pair<int64_t, size_t>> order(recs->size());
    for (size_t k = 0; k < order.size(); ++k)
        order[k] = {WallSeconds((*recs)[k].at), k};
    std::sort(order.begin(), order.end());
    std::vector<RepRec> sorted;
    sorted.reserve(recs->size());
    for (const auto& o : order)
        sorted.push_back(std::move((*recs)[o.second]));
    recs->swap(sorted);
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

static RepRec MakeRec(Reading r, int meter, bool meterTime)
{
    RepRec rr;
    rr.at = ReadingTime(r, meterTime);
    rr.meter = meter;
    // the Profile's name of an event 1-15
    if (r.profile && r.event > 0 && r.event < 16)
        rr.eventName = EvtNames[r.event].name;
    rr.rec = std::move(r);
    return rr;
}

static void SayLine(const std::string& name, int line, const std::string& what, FILE* err)
{
    fprintf(err, "%s%s:%s%s\n", Prog, name.c_str(),
            line ? (std::to_string(line) + ": ").c_str() : " ", PrintableLines(what).c_str());
}

// The title of the dump file's first "TTL:" line before its header, as
// the dump menu takes it: up to 66 characters.
static std::string TitleOf(const std::vector<std::string>& lines)
{
    for (const std::string& line : lines) {
        if (line.compare(0, 4, "TTL:") == 0)
            return line.substr(4, 66);
        if (line != "PROFILE:")
            break;
    }
    return "";
}

int ReadDumpFiles(const std::vector<const char*>& files, const char* meter, int order,
                  RepSource* src, FILE* err)
{
    // one rule for every file: a reading another file held already (in any
    // form) is new only past the count the one file that held it most
    ReadingMerger merger;
    std::vector<size_t> at; // each ref given to the merger: its record in src->recs
    bool anyOfMeter = false;
    for (const char* file : files) {
        std::string name = PrintableLines(file);
        std::vector<std::string> lines;
        std::string why;
        if (!ReadInputLines(file, InputMax, &lines, &why)) {
            fprintf(err, "%s%s: %s\n", Prog, name.c_str(), why.c_str());
            return CompBadInput;
        }
        DumpReadings dump;
        if (ReadDumpLines(lines, order, true, &dump, &why) == LoadFailed) {
            fprintf(err, "%s%s:%s%s\n", Prog, name.c_str(),
                    why[0] >= '0' && why[0] <= '9' ? "" : " ", PrintableLines(why).c_str());
            return CompBadInput;
        }
        for (const DumpErr& e : dump.errors)
            SayLine(name, e.line, e.what, err);
        if (src->title.empty())
            src->title = TitleOf(lines);
        if (meter && dump.serial != meter)
            continue;
        anyOfMeter = true;
        DumpHdrRec h{};
        ReadDumpHdr(dump.header.c_str(), &h);
        int m = MeterIndex(src, dump.serial, dump.profile, UnitsAreMmol(h.Units));
        std::vector<int64_t> refs(dump.readings.size());
        for (size_t k = 0; k < refs.size(); ++k)
            refs[k] = int64_t(at.size() + k);
        at.resize(at.size() + refs.size(), 0);
        std::vector<MergeFate> fates = merger.Add(dump.readings, refs);
        for (size_t k = 0; k < fates.size(); ++k) {
            const MergeFate& f = fates[k];
            if (f.what == MergeFresh) {
                at[size_t(refs[k])] = src->recs.size();
                src->recs.push_back(MakeRec(std::move(dump.readings[k]), m, true));
            } else if (f.what == MergeReveals) {
                size_t i = at[size_t(f.replaces)];
                at[size_t(refs[k])] = i;
                src->recs[i] = MakeRec(std::move(dump.readings[k]), m, true);
            }
        }
    }
    if (meter && !anyOfMeter) {
        fprintf(err, "%sno dump file of meter %s\n", Prog, PrintableLines(meter).c_str());
        return CompBadInput;
    }
    SortRecs(&src->recs);
    return CompDone;
}

static int DbFailed(const std::string& path, const std::string& why, FILE* err)
{
    std::string named = path + ": ", w = why;
    if (w.compare(0, named.size(), named) == 0)
        w.erase(0, named.size());
    fputs(PrintableLines(Prog + named + w + "\n").c_str(), err);
    return CompDbFailed;
}

// The readings of the query, each as often as the history holds it.
static DbResult Stream(Db& db, const ReadingQuery& q, const std::map<int64_t, int>& index,
                       RepSource* src)
{
    ReadingCursor c;
    DbResult r = OpenReadings(db, q, &c);
    for (bool got = true; r.ok();) {
        Reading rd;
        r = NextReading(&c, &rd, &got);
        if (!r.ok() || !got)
            break;
        auto m = index.find(rd.meterId);
        if (m == index.end())
            continue;
        int times = rd.times;
        RepRec rr = MakeRec(std::move(rd), m->second, q.meterTime);
        for (int t = 1; t < times; ++t)
            src->recs.push_back(rr);
        src->recs.push_back(std::move(rr));
    }
    return r;
}

static int64_t RepDayOfWall(const WallTime& t) { return DaysFromCivil(t.y, t.mo, t.d); }

// Whether the history holds a record at or after second t.
static DbResult AnyFrom(Db& db, ReadingQuery q, int64_t t, bool* any)
{
    q.since = t;
    q.until = INT64_MAX;
    ReadingCursor c;
    Reading rd;
    *any = false;
    DbResult r = OpenReadings(db, q, &c);
    return r.ok() ? NextReading(&c, &rd, any) : r;
}

// The day of the history's last record (of any kind): the first record's
// day, then halving the days after it (the time index answers each).
static DbResult LastDay(Db& db, const ReadingQuery& q, int64_t* day, bool* any)
{
    ReadingCursor c;
    Reading first;
    DbResult r = OpenReadings(db, q, &c);
    if (r.ok())
        r = NextReading(&c, &first, any);
    if (!r.ok() || !*any)
        return r;
    int64_t lo = RepDayOfWall(ReadingTime(first, q.meterTime)), hi = lo + (int64_t(1) << 20);
    while (hi - lo > 1) {
        int64_t mid = lo + (hi - lo) / 2;
        bool later;
        r = AnyFrom(db, q, mid * 86400, &later);
        if (!r.ok())
            return r;
        (later ? lo : hi) = mid;
    }
    *day = lo;
    return r;
}

static bool HasReading(const std::vector<RepRec>& recs, int64_t day)
{
    for (const RepRec& rr : recs)
        if (RepIsReading(rr.rec) && RepDay(rr) == day)
            return true;
    return false;
}

// The readings the period can hold: the days asked for, or, without an
// end, those up to the last reading.
static DbResult ReadPeriod(Db& db, ReadingQuery q, const RepPeriodWish& wish,
                           const std::map<int64_t, int>& index, RepSource* src)
{
    if (wish.hasUntil) {
        int64_t from = wish.hasSince ? wish.since : wish.until - wish.days + 1;
        q.since = from * 86400;
        q.until = wish.until * 86400 + 86399;
        return Stream(db, q, index, src);
    }
    if (wish.hasSince) {
        q.since = wish.since * 86400;
        return Stream(db, q, index, src);
    }
    int64_t last = 0;
    bool any = false;
    DbResult r = LastDay(db, q, &last, &any);
    if (!r.ok() || !any)
        return r;
    // the days up to the last record; when that day has no reading (only
    // checks or treatments), the whole history tells where the last is
    q.since = (last - wish.days + 1) * 86400;
    r = Stream(db, q, index, src);
    if (r.ok() && !HasReading(src->recs, last)) {
        src->recs.clear();
        q.since = INT64_MIN;
        r = Stream(db, q, index, src);
    }
    return r;
}

int ReadHistory(const std::string& path, const char* meter, const char* person, bool meterTime,
                const RepPeriodWish& wish, RepSource* src, HistPerson* who, FILE* err)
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
            return CompBadInput;
        }
        meters.push_back(m);
    } else {
        r = ReadMeters(db, &meters);
    }
    if (r.ok() && person) {
        bool found = false;
        r = FindPerson(db, person, who, &found);
        if (r.ok() && !found) {
            fprintf(err, "%sno person %s in the history\n", Prog, PrintableLines(person).c_str());
            return CompBadInput;
        }
    }
    // the meters in the order of their serial numbers (a tie of the units
    // goes to the first), the readings in time order as the history gives them
    std::map<int64_t, int> index;
    for (size_t k = 0; r.ok() && k < meters.size(); ++k)
        index[meters[k].id] =
            MeterIndex(src, meters[k].serial, meters[k].profile, UnitsAreMmol(meters[k].units));
    ReadingQuery q;
    q.meter = meter ? meters[0].id : 0;
    q.meterTime = meterTime;
    q.person = person ? who->id : 0;
    if (r.ok())
        r = ReadPeriod(db, q, wish, index, src);
    if (!r.ok())
        return DbFailed(path, HistoryWhy(r), err);
    return CompDone;
}
