/*
 * Rebuilds one meter's readings from the history. The stored records are cut into groups by first
 * download, each group is written out as the lines of a dump file and parsed by the export's
 * loader, and the groups are then merged by local time. An index travels with each record through
 * every step, so that a reading can be traced back to its stored record. KeepDays works on the
 * merged result and keeps that index in step.
 */
#include "historycmd/export_gather.h"

#include <cstring>
#include <map>
#include <queue>

#include "dump/fields.h"
#include "export/zone.h"

// Local time as seconds since 1970 with no zone applied: 01:00:00 on 1970-01-02 gives 86400 + 3600
// = 90000.
static int64_t Wall(const ExpRec& r)
{
    return DaysFromCivil(r.y, r.mo, r.d) * 86400 + r.h * 3600 + r.mi * 60 + r.s;
}

// Division rounding down, where C++ rounds toward zero: -30 / 86400 is 0, but the day wanted is
// -1.
static int64_t FloorDiv(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

// Moves the local time and derives utc and offset anew from it. 00:00:30 on 1970-01-01 moved by
// -60 gives w = -30, day -1 and sec 86370, which is 23:59:30 the day before.
static void Shift(ExpRec* r, int64_t by)
{
    int64_t w = Wall(*r) + by;
    int64_t day = FloorDiv(w, 86400), sec = w - day * 86400;
    CivilFromDays(day, &r->y, &r->mo, &r->d);
    r->h = int(sec / 3600);
    r->mi = int(sec / 60 % 60);
    r->s = int(sec % 60);
    LocalToUtc(r->y, r->mo, r->d, r->h, r->mi, r->s, &r->utc, &r->offset);
}

// The records of one first download, loaded, in that download's order.
struct Group {
    // recs, from and wall run in parallel; next is the merge's place in all three.
    std::vector<ExpRec> recs;
    std::vector<int> from;
    std::vector<int64_t> wall;
    size_t next = 0;
};

DbResult GatherMeter(Db& db, const HistMeter& meter, bool clockCorrect, HistMeterDump* out)
{
    *out = HistMeterDump{};
    std::vector<HistDownloadHdr> downloads;
    DbResult r = ReadDownloadHdrs(db, meter.id, &downloads);
    if (r.ok())
        r = ReadRecords(db, meter.id, &out->stored);
    if (!r.ok())
        return r;
    // Points into downloads, which must not change while the map is used.
    std::map<int64_t, const HistDownloadHdr*> byId;
    for (const HistDownloadHdr& d : downloads)
        byId[d.id] = &d;
    if (!downloads.empty())
        out->header = downloads.back().header;
    out->dump.profile = meter.profile;
    out->dump.serial = meter.serial;

    std::vector<Group> groups;
    const std::vector<HistRecord>& st = out->stored;
    for (size_t i = 0; i < st.size();) {
        size_t end = i;
        // A group is a run of neighbours with the same first download, so this relies on
        // ReadRecords returning them together.
        while (end < st.size() && st[end].first == st[i].first)
            ++end;
        auto d = byId.find(st[i].first);
        // Without its download a group is read under the latest header and is not clock-corrected.
        const HistDownloadHdr* hd = d != byId.end() ? d->second : nullptr;
        // the lines as the loader reads a file: the meter line, the
        // header, the records
        std::vector<std::string> lines;
        // For each line, its index in stored, or -1 for the lines before the records.
        std::vector<int> at;
        if (meter.profile)
            lines.push_back("PROFILE:");
        lines.push_back(hd ? hd->header : out->header);
        at.assign(lines.size(), -1);
        for (size_t k = i; k < end; ++k)
            for (int t = 0; t < st[k].times; ++t) {
                lines.push_back(st[k].line);
                at.push_back(int(k));
            }
        ExpDump dump;
        std::string why;
        int res = LoadDumpLines(lines, OrderNone, false, &dump, &why);
        // A header that fails costs only its own group; the others are still gathered.
        if (res == LoadFailed) {
            out->errors.push_back("header \"" + lines[meter.profile ? 1 : 0] + "\": " + why);
            i = end;
            continue;
        }
        for (const ExpErr& e : dump.errors)
            if (e.line)
                out->errors.push_back("\"" + lines[e.line - 1] + "\": " + e.what);
        Group g;
        g.recs = std::move(dump.recs);
        for (ExpRec& rec : g.recs) {
            g.from.push_back(at[rec.line - 1]);
            // Shifted before wall is taken, so that the merge goes by corrected times.
            if (clockCorrect && hd && hd->hasOffset && hd->clockOffset)
                Shift(&rec, hd->clockOffset);
            g.wall.push_back(Wall(rec));
        }
        groups.push_back(std::move(g));
        i = end;
    }

    // Each download's order kept, the downloads merged by time: the newest
    // head first (the earlier download on a tie).
    size_t total = 0;
    for (const Group& g : groups)
        total += g.recs.size();
    out->dump.recs.reserve(total);
    out->from.reserve(total);
    // The queue puts its greatest element on top, so true means that a comes out after b. The
    // comparison reads next, which may therefore change only while its group is out of the queue.
    auto later = [&](size_t a, size_t b) {
        int64_t wa = groups[a].wall[groups[a].next], wb = groups[b].wall[groups[b].next];
        return wa != wb ? wa < wb : a > b;
    };
    std::priority_queue<size_t, std::vector<size_t>, decltype(later)> heads(later);
    for (size_t k = 0; k < groups.size(); ++k)
        if (!groups[k].recs.empty())
            heads.push(k);
    // Only heads compete, so a group's order holds even where its times do not fall: 500, 900
    // merged with 700 gives 700, 500, 900.
    while (!heads.empty()) {
        Group& g = groups[heads.top()];
        size_t k = heads.top();
        heads.pop();
        out->dump.recs.push_back(g.recs[g.next]);
        out->from.push_back(g.from[g.next]);
        if (++g.next < g.recs.size())
            heads.push(k);
    }
    return {};
}

bool ReadDay(const char* t, int64_t* day)
{
    // The length is checked first, which keeps the fixed indexes below inside the text.
    if (strlen(t) != 10 || t[4] != '-' || t[7] != '-')
        return false;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (t[i] < '0' || t[i] > '9')
            return false;
    int y = (t[0] - '0') * 1000 + (t[1] - '0') * 100 + (t[2] - '0') * 10 + (t[3] - '0');
    int mo = (t[5] - '0') * 10 + (t[6] - '0');
    int d = (t[8] - '0') * 10 + (t[9] - '0');
    if (mo < 1 || mo > 12 || d < 1)
        return false;
    // A day that its month lacks comes back as another date, as 2023-02-30 does as 2 March, and is
    // refused.
    int y2, mo2, d2;
    int64_t n = DaysFromCivil(y, mo, d);
    CivilFromDays(n, &y2, &mo2, &d2);
    if (y2 != y || mo2 != mo || d2 != d)
        return false;
    *day = n;
    return true;
}

void KeepDays(HistMeterDump* m, const DayRange& range)
{
    // Packs in place: k never passes i, so no unread record is overwritten. stored is left whole
    // because from indexes into it.
    size_t k = 0;
    for (size_t i = 0; i < m->dump.recs.size(); ++i) {
        const ExpRec& r = m->dump.recs[i];
        int64_t day = DaysFromCivil(r.y, r.mo, r.d);
        if (day < range.since || day > range.until)
            continue;
        m->dump.recs[k] = r;
        m->from[k] = m->from[i];
        ++k;
    }
    m->dump.recs.resize(k);
    m->from.resize(k);
}
