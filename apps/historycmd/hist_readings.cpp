#include "historycmd/hist_readings.h"

#include <algorithm>
#include <map>
#include <queue>

#include "dump/dumpline.h"
#include "dump/fields.h"

namespace {

struct Keyed {
    int64_t wall, download;
    size_t index; // in its download's order (newest first)
    Reading r;
};

} // namespace

// The meter's stored records as readings, in ReadRecords' order, with
// the lines that do not convert said in *errors.
static DbResult Convert(Db& db, const HistMeter& m, std::vector<Reading>* out,
                        std::vector<std::string>* errors, std::vector<size_t>* skip)
{
    std::vector<HistDownloadHdr> downloads;
    std::vector<HistRecord> stored;
    DbResult r = ReadDownloadHdrs(db, m.id, &downloads);
    if (r.ok())
        r = ReadRecords(db, m.id, &stored);
    if (!r.ok())
        return r;
    std::map<int64_t, const HistDownloadHdr*> byId;
    for (const HistDownloadHdr& d : downloads)
        byId[d.id] = &d;
    for (const HistRecord& s : stored) {
        auto d = byId.find(s.first);
        const HistDownloadHdr* hd = d != byId.end() ? d->second : nullptr;
        DumpHdrRec h{};
        int order = OrderNone;
        if (hd && ReadDumpHdr(hd->header.c_str(), &h))
            order = HdrDateOrder(h.DateFmt);
        Reading rd;
        rd.id = s.id;
        rd.meterId = m.id;
        rd.download = s.first;
        rd.serial = m.serial;
        rd.profile = m.profile;
        std::string why = "no date order in its download's header";
        if (order == OrderNone || !ReadingFromLine(s.line, order, &rd, &why)) {
            std::string pre = "meter " + m.serial + ": ";
            errors->push_back(pre + "\"" + s.line + "\": " + why);
            if (skip)
                skip->push_back(pre.size());
            continue;
        }
        rd.times = s.times;
        rd.hasOffset = hd && hd->hasOffset;
        rd.offset = rd.hasOffset ? TrueOffset(hd->clockOffset) : 0;
        out->push_back(std::move(rd));
    }
    return {};
}

DbResult ReadMeterOrder(Db& db, const HistMeter& meter, const DayRange& days,
                        std::vector<Reading>* newestFirst, std::vector<std::string>* errors)
{
    newestFirst->clear();
    errors->clear();
    std::vector<Reading> all;
    DbResult r = Convert(db, meter, &all, errors, nullptr);
    if (!r.ok())
        return r;
    // the runs of one first download, each in its download's order
    std::vector<std::pair<size_t, size_t>> runs; // [begin, end)
    for (size_t i = 0; i < all.size();) {
        size_t end = i;
        while (end < all.size() && all[end].download == all[i].download)
            ++end;
        runs.push_back({i, end});
        i = end;
    }
    auto later = [&](size_t a, size_t b) {
        int64_t wa = WallSeconds(all[runs[a].first].meter), wb = WallSeconds(all[runs[b].first].meter);
        return wa != wb ? wa < wb : a > b;
    };
    std::priority_queue<size_t, std::vector<size_t>, decltype(later)> heads(later);
    for (size_t k = 0; k < runs.size(); ++k)
        heads.push(k);
    while (!heads.empty()) {
        size_t k = heads.top();
        heads.pop();
        Reading& rd = all[runs[k].first];
        int64_t day = DaysFromCivil(rd.meter.y, rd.meter.mo, rd.meter.d);
        if (day >= days.since && day <= days.until)
            newestFirst->push_back(std::move(rd));
        if (++runs[k].first < runs[k].second)
            heads.push(k);
    }
    return {};
}

DbResult OpenHistReadings(Db& db, const HistQuery& q, HistReadings* c)
{
    *c = HistReadings{};
    std::vector<Keyed> keyed;
    for (const HistMeter& m : q.meters) {
        std::vector<Reading> all;
        DbResult r = Convert(db, m, &all, &c->errors, &c->skip);
        if (!r.ok())
            return r;
        for (size_t i = 0; i < all.size(); ++i) {
            Keyed k;
            k.download = all[i].download;
            k.index = i;
            WallTime t = ReadingTime(all[i], q.meterTime);
            int64_t day = DaysFromCivil(t.y, t.mo, t.d);
            if (day < q.days.since || day > q.days.until)
                continue;
            k.wall = WallSeconds(t);
            k.r = std::move(all[i]);
            keyed.push_back(std::move(k));
        }
    }
    // time order; of one time the oldest first: the earlier download, and
    // within a download the later in its list
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.wall != b.wall)
            return a.wall < b.wall;
        if (a.r.meterId != b.r.meterId)
            return a.r.serial < b.r.serial;
        if (a.download != b.download)
            return a.download < b.download;
        return a.index > b.index;
    });
    c->all.reserve(keyed.size());
    for (Keyed& k : keyed)
        c->all.push_back(std::move(k.r));
    return {};
}

bool NextHistReading(HistReadings* c, Reading* r)
{
    if (c->next >= c->all.size())
        return false;
    *r = c->all[c->next++];
    return true;
}
