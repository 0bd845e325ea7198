/*
 * Loads meters, download headers and records into vectors, clearing each vector first. MeterCols
 * and TakeMeter serve both meter readers, so the column order in one must match the indexes in the
 * other. ReadRecords runs two queries, one for the records and one for their links to downloads,
 * and joins them in memory before sorting.
 */
#include "history/records.h"

#include <algorithm>
#include <sqlite3.h>

static void TakeMeter(const Stmt& st, HistMeter* m)
{
    m->id = st.Int(0);
    m->serial = st.Text(1);
    m->profile = st.Text(2) == "profile";
    m->units = st.Text(3);
    m->dateFmt = st.Text(4);
    m->timeFmt = st.Text(5);
}

static const char MeterCols[] = "SELECT id, serial, model, units, date_fmt, time_fmt FROM meters";

DbResult ReadMeters(Db& db, std::vector<HistMeter>* meters)
{
    meters->clear();
    Stmt st;
    std::string sql = std::string(MeterCols) + " ORDER BY serial";
    DbResult r = st.Prepare(db, sql.c_str());
    while (r.ok() && (r = st.Step()).code == SQLITE_ROW) {
        meters->emplace_back();
        TakeMeter(st, &meters->back());
    }
    return r;
}

DbResult FindMeter(Db& db, const std::string& serial, HistMeter* meter, bool* found)
{
    *found = false;
    Stmt st;
    std::string sql = std::string(MeterCols) + " WHERE serial = ?1";
    DbResult r = st.Prepare(db, sql.c_str());
    if (r.ok())
        r = st.Bind(1, serial);
    // The schema makes serial UNIQUE, so one step is enough; meter is untouched when no row comes.
    if (r.ok())
        r = st.Step();
    if (r.ok() && r.code == SQLITE_ROW) {
        TakeMeter(st, meter);
        *found = true;
    }
    return r;
}

DbResult ReadDownloadHdrs(Db& db, int64_t meter, std::vector<HistDownloadHdr>* downloads)
{
    downloads->clear();
    Stmt st;
    DbResult r = st.Prepare(db, "SELECT id, header, clock_offset FROM downloads"
                                " WHERE meter_id = ?1 ORDER BY id");
    if (r.ok())
        r = st.Bind(1, meter);
    while (r.ok() && (r = st.Step()).code == SQLITE_ROW) {
        HistDownloadHdr d;
        d.id = st.Int(0);
        d.header = st.Text(1);
        d.hasOffset = !st.IsNull(2);
        d.clockOffset = d.hasOffset ? st.Int(2) : 0;
        downloads->push_back(std::move(d));
    }
    return r;
}

DbResult ReadRecords(Db& db, int64_t meter, std::vector<HistRecord>* records)
{
    records->clear();
    Stmt st, links;
    // Runs parallel to records until the sort at the end.
    std::vector<int64_t> ids;
    // in the table's own order: the meter's index would cost a lookup and
    // a sort per record
    DbResult r = st.Prepare(db, "SELECT id, line, times FROM records WHERE +meter_id = ?1"
                                " ORDER BY id");
    if (r.ok())
        r = st.Bind(1, meter);
    while (r.ok() && (r = st.Step()).code == SQLITE_ROW) {
        HistRecord rec;
        ids.push_back(st.Int(0));
        rec.id = ids.back();
        rec.line = st.Text(1);
        rec.times = int(st.Int(2));
        records->push_back(std::move(rec));
    }
    // Each record's first download: the links in the order of their key,
    // download first, so the first link met for a record is the one.
    if (r.ok())
        r = links.Prepare(db, "SELECT download_id, record_id FROM download_records"
                              " WHERE download_id IN (SELECT id FROM downloads WHERE meter_id = ?1)"
                              " ORDER BY download_id, record_id");
    if (r.ok())
        r = links.Bind(1, meter);
    // Without records there is no front or back id to take below.
    if (!r.ok() || ids.empty())
        return r;
    // The query ordered by id, so the two ends are the bounds. first gets one slot per id in that
    // span: ids 10, 12 and 15 make 6 slots, and record 12 uses slot 2.
    int64_t low = ids.front(), high = ids.back();
    std::vector<int64_t> first(size_t(high - low + 1), 0);
    while ((r = links.Step()).code == SQLITE_ROW) {
        int64_t id = links.Int(1);
        // 0 marks a slot not yet filled, so a later download cannot replace the first. The range
        // test keeps the index inside the vector.
        if (id >= low && id <= high && !first[size_t(id - low)])
            first[size_t(id - low)] = links.Int(0);
    }
    if (!r.ok())
        return r;
    // Must come before the sort, which moves the records but not ids. A record with no link keeps
    // 0 and so sorts to the front.
    for (size_t i = 0; i < records->size(); ++i)
        (*records)[i].first = first[size_t(ids[i] - low)];
    // A record is inserted with the first download that holds it, so within
    // one download the ids keep that download's order.
    std::stable_sort(records->begin(), records->end(),
                     [](const HistRecord& a, const HistRecord& b) { return a.first < b.first; });
    return r;
}
