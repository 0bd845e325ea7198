/*
 * Reads meters, download headers and records back out of the history with plain SELECTs. The list
 * readers clear the caller's vector first, then append row by row, so a failure midway leaves the
 * rows read so far beside the error. Meters come first in use: their id is what the download and
 * record queries select by.
 */
#include "history/records.h"

#include <sqlite3.h>

// Reads columns by position, so its indexes must change together with MeterCols.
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
    // One step is enough: the schema makes serial unique.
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
        // The 0 stands for no clock reading; hasOffset tells it from a measured difference of 0.
        d.clockOffset = d.hasOffset ? st.Int(2) : 0;
        downloads->push_back(std::move(d));
    }
    return r;
}

DbResult ReadRecords(Db& db, int64_t meter, std::vector<HistRecord>* records)
{
    records->clear();
    Stmt st;
    // seq counts from a download's oldest line, so descending gives the dump's order: three lines
    // hold seq 2, 1, 0 and come back that way.
    DbResult r = st.Prepare(db, "SELECT id, line, times, first_download FROM records"
                                " WHERE meter_id = ?1 ORDER BY first_download, seq DESC, id");
    if (r.ok())
        r = st.Bind(1, meter);
    while (r.ok() && (r = st.Step()).code == SQLITE_ROW) {
        HistRecord rec;
        rec.id = st.Int(0);
        rec.line = st.Text(1);
        rec.times = int(st.Int(2));
        rec.first = st.Int(3);
        records->push_back(std::move(rec));
    }
    return r;
}

DbResult RecordTrueTime(Db& db, int64_t id, int64_t* at, bool* found)
{
    Stmt st;
    DbResult r = st.Prepare(db, "SELECT true_time FROM records WHERE id = ?1");
    if (r.ok())
        r = st.Bind(1, id);
    if (r.ok())
        r = st.Step();
    *found = r.code == SQLITE_ROW;
    // When no row matches, *at keeps what the caller had in it.
    if (*found)
        *at = st.Int(0);
    // Turns the row or done code of a good step into a plain success.
    return r.ok() ? DbResult{} : r;
}
