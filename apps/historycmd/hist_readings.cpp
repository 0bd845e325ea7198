/*
 * Turns the history's stored lines into readings and query limits. For a dump file, one meter's
 * records are converted with the date order of the download each first came in, split into runs by
 * that download, and merged newest first through a heap of run heads. The query and the units map
 * serve readers that go through the history's cursor instead.
 */
#include "historycmd/hist_readings.h"

#include <map>
#include <queue>

#include "dump/dumpline.h"
#include "dump/fields.h"
#include "export/fields.h"

// The meter's stored records as readings, in ReadRecords' order, with
// the lines that do not convert said in *errors.
static DbResult Convert(Db& db, const HistMeter& m, std::vector<Reading>* out,
                        std::vector<std::string>* errors)
{
    std::vector<HistDownloadHdr> downloads;
    std::vector<HistRecord> stored;
    DbResult r = ReadDownloadHdrs(db, m.id, &downloads);
    if (r.ok())
        r = ReadRecords(db, m.id, &stored);
    if (!r.ok())
        return r;
    // The map points into downloads, which must not change while the map is in use.
    std::map<int64_t, const HistDownloadHdr*> byId;
    for (const HistDownloadHdr& d : downloads)
        byId[d.id] = &d;
    for (const HistRecord& s : stored) {
        auto d = byId.find(s.first);
        const HistDownloadHdr* hd = d != byId.end() ? d->second : nullptr;
        DumpHdrRec h{};
        // Stays OrderNone when the download is not found, its header does not read or gives no
        // date order; the line is then left out with the text why starts with, since its date
        // could not be read for certain.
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
            continue;
        }
        rd.times = s.times;
        rd.hasOffset = hd && hd->hasOffset;
        // An offset of 0 can also be a measured one; hasOffset tells the two apart.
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
    DbResult r = Convert(db, meter, &all, errors);
    if (!r.ok())
        return r;
    // the runs of one first download, each in its download's order
    std::vector<std::pair<size_t, size_t>> runs; // [begin, end)
    // Only neighbours are joined, so this relies on ReadRecords giving the records of one first
    // download together.
    for (size_t i = 0; i < all.size();) {
        size_t end = i;
        while (end < all.size() && all[end].download == all[i].download)
            ++end;
        runs.push_back({i, end});
        i = end;
    }
    // The queue's top is the greatest element, so the later time comes out first. On a tie a > b
    // ranks the higher index lower, and the earlier run wins: with runs 0 and 1 both at 08:00, run
    // 0 is taken.
    auto later = [&](size_t a, size_t b) {
        int64_t wa = WallSeconds(all[runs[a].first].meter),
                wb = WallSeconds(all[runs[b].first].meter);
        return wa != wb ? wa < wb : a > b;
    };
    std::priority_queue<size_t, std::vector<size_t>, decltype(later)> heads(later);
    for (size_t k = 0; k < runs.size(); ++k)
        heads.push(k);
    // Only the heads compete, so a reading never passes another of its own run. With run A 10:00,
    // 12:00 (the clock was set back) and run B 11:00, the result is 11:00, 10:00, 12:00.
    while (!heads.empty()) {
        size_t k = heads.top();
        heads.pop();
        Reading& rd = all[runs[k].first];
        int64_t day = DaysFromCivil(rd.meter.y, rd.meter.mo, rd.meter.d);
        // The days are applied after the merge has chosen, so a reading outside them still holds
        // its place in the order.
        if (day >= days.since && day <= days.until)
            newestFirst->push_back(std::move(rd));
        // The head may move only while k is out of the heap, because the comparison reads
        // runs[k].first.
        if (++runs[k].first < runs[k].second)
            heads.push(k);
    }
    return {};
}

ReadingQuery HistQueryOf(const HistMeter* meter, const DayRange& days, bool meterTime)
{
    ReadingQuery q;
    q.meter = meter ? meter->id : 0;
    q.meterTime = meterTime;
    // An open limit is left unset; multiplying its extreme value by 86400 would overflow.
    if (days.since != INT64_MIN)
        q.since = days.since * 86400;
    // The last second of the day, as until is included: day 1 gives 172799.
    if (days.until != INT64_MAX)
        q.until = days.until * 86400 + 86399;
    return q;
}

DbResult ReadDownloadUnits(Db& db, const std::vector<HistMeter>& meters,
                           std::map<int64_t, bool>* mmol)
{
    mmol->clear();
    for (const HistMeter& m : meters) {
        std::vector<HistDownloadHdr> downloads;
        DbResult r = ReadDownloadHdrs(db, m.id, &downloads);
        // A failure leaves the units of the meters already read in the map.
        if (!r.ok())
            return r;
        for (const HistDownloadHdr& d : downloads) {
            DumpHdrRec h{};
            (*mmol)[d.id] =
                UnitsMmol(ReadDumpHdr(d.header.c_str(), &h) ? h.Units : m.units.c_str());
        }
    }
    return {};
}
