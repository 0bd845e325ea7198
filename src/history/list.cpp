/*
 * Reads the meters, records and downloads tables into plain rows and writes nothing. ListMeters
 * walks the meters with one statement and, for each, runs two more that are prepared once and
 * bound again: one for the days with readings, one for the clock's history. The listings return
 * the last step's result, so success is SQLITE_DONE rather than 0 and callers must test ok(). The
 * two yes-or-no questions share AnyRow, whose success may also be SQLITE_ROW.
 */
#include "history/list.h"

#include "dump/fields.h"
#include "reading/clockerror.h"

#include <cmath>
#include <cstdio>
#include <sqlite3.h>

// A day as the meter writes it in its date order ("03/30/96").
static std::string DateText(int64_t day, int order)
{
    int y, mo, d;
    CivilFromDays(day, &y, &mo, &d);
    char t[16];
    // Any order but OrderDMY is written month first. The year keeps two digits, so 1996 gives
    // "96".
    if (order == OrderDMY)
        snprintf(t, sizeof t, "%02d/%02d/%02d", d, mo, y % 100);
    else
        snprintf(t, sizeof t, "%02d/%02d/%02d", mo, d, y % 100);
    return t;
}

DbResult ListMeters(Db& db, std::vector<HistMeterRow>* rows)
{
    rows->clear();
    Stmt st, dates, clocks;
    DbResult r =
        st.Prepare(db, "SELECT m.id, m.serial, m.model, m.units, m.date_fmt, m.time_fmt,"
                       " (SELECT coalesce(sum(times), 0) FROM records WHERE meter_id = m.id),"
                       " (SELECT min(meter_time) FROM records WHERE meter_id = m.id),"
                       " (SELECT max(meter_time) FROM records WHERE meter_id = m.id)"
                       " FROM meters m ORDER BY m.id");
    // A meter without records has NULL for its earliest and latest time, which SQLite reads back
    // as 0. Dividing by 86400 cuts a time to its day.
    if (r.ok())
        r = dates.Prepare(db,
                          "SELECT DISTINCT meter_time / 86400 FROM records WHERE meter_id = ?1");
    // the PC's times in UTC seconds: strftime reads their offset from UTC
    if (r.ok())
        r = clocks.Prepare(db, "SELECT source = 'download', pc_time, clock_offset,"
                               " CAST(strftime('%s', pc_time) AS INTEGER),"
                               " CAST(strftime('%s', substr(pc_time, 1, 19)) AS INTEGER)"
                               " FROM downloads"
                               " WHERE meter_id = ?1 ORDER BY id");
    // The inner loops use the same r: their SQLITE_DONE counts as ok and lets the next meter come,
    // while an error in them ends this loop too and is returned.
    while (r.ok() && (r = st.Step()).code == SQLITE_ROW) {
        HistMeterRow m;
        m.serial = st.Text(1);
        m.model = st.Text(2);
        m.units = st.Text(3);
        m.dateFmt = st.Text(4);
        m.timeFmt = st.Text(5);
        m.readings = st.Int(6);
        m.first = st.Int(7);
        m.last = st.Int(8);
        int order = HdrDateOrder(m.dateFmt.c_str());
        r = dates.Bind(1, st.Int(0));
        while (r.ok() && (r = dates.Step()).code == SQLITE_ROW)
            m.dates.push_back(DateText(dates.Int(0), order));
        // SQLite refuses to bind a statement that has been stepped and not reset, so without this
        // the next meter's Bind would fail.
        dates.Reset();
        if (r.ok())
            r = clocks.Bind(1, st.Int(0));
        bool firstRead = false;
        int64_t firstOffset = 0, firstAt = 0;
        while (r.ok() && (r = clocks.Step()).code == SQLITE_ROW) {
            // Rows come oldest first, so the last one written stays. This stands before the clock
            // test: a download counts even when its clock was not read.
            if (clocks.Int(0))
                m.lastDownload = clocks.Text(1);
            // Also skips a PC time that strftime cannot read; the clock values of an earlier row
            // then stand.
            if (clocks.IsNull(2) || clocks.IsNull(3))
                continue;
            int64_t at = clocks.Int(3);
            m.hasClock = true;
            m.clockOffset = clocks.Int(2);
            // Column 4 is the PC's local wall time, its offset cut off; column 3 is the same
            // moment in UTC. "2026-12-25T17:05:09+01:00" gives 17:05:09 here and 16:05:09 in at.
            ClockError e = ClockErrorOf(WallFromSeconds(clocks.Int(4)), m.clockOffset);
            m.clockError = e.error;
            m.clockYears = e.years;
            if (!firstRead) {
                firstRead = true;
                // The baseline is the error with the year's shift taken out, not the raw offset,
                // so a year set on purpose does not show as drift.
                firstOffset = m.clockError;
                firstAt = at;
            }
            // Worked out anew at each row, so the last clock read decides. The day's minimum also
            // keeps the divisor from being zero. An error going from 10 to 40 seconds over 90 days
            // gives 30 * 30 / 90 = 10 seconds in 30 days.
            m.hasDrift = at - firstAt >= 86400;
            if (m.hasDrift)
                m.drift = std::llround(double(m.clockError - firstOffset) * (30 * 86400.0) /
                                       double(at - firstAt));
        }
        clocks.Reset();
        rows->push_back(m);
    }
    return r;
}

DbResult ListDownloads(Db& db, const std::string& serial, std::vector<HistDownloadRow>* rows)
{
    rows->clear();
    Stmt st;
    DbResult r = st.Prepare(db, "SELECT m.serial, d.pc_time, d.source, d.file_name, d.record_count,"
                                " d.new_count, d.clock_offset"
                                " FROM downloads d JOIN meters m ON m.id = d.meter_id"
                                " WHERE ?1 = '' OR m.serial = ?1 ORDER BY d.id");
    if (r.ok())
        r = st.Bind(1, serial);
    while (r.ok() && (r = st.Step()).code == SQLITE_ROW) {
        HistDownloadRow d;
        d.serial = st.Text(0);
        d.pcTime = st.Text(1);
        d.fromFile = st.Text(2) == "file";
        d.fileName = st.Text(3);
        d.records = st.Int(4);
        d.fresh = st.Int(5);
        // A NULL offset reads as 0, so only hasClock tells an unread clock from an exact one.
        d.hasClock = !st.IsNull(6);
        d.clockOffset = st.Int(6);
        rows->push_back(d);
    }
    return r;
}

// Whether the query, with text bound to ?1, gives a row.
static DbResult AnyRow(Db& db, const char* sql, const std::string& text, bool* found)
{
    Stmt st;
    DbResult r = st.Prepare(db, sql);
    if (r.ok())
        r = st.Bind(1, text);
    // One step is enough, as only the presence of a row matters. On an error *found is false, so
    // the result has to be checked before it is believed.
    if (r.ok())
        r = st.Step();
    *found = r.code == SQLITE_ROW;
    return r;
}

DbResult HasMeter(Db& db, const std::string& serial, bool* found)
{
    return AnyRow(db, "SELECT 1 FROM meters WHERE serial = ?1", serial, found);
}

// Only rows from files are searched; a download from the meter does not count as an import.
DbResult HasImport(Db& db, const std::string& sha256, bool* found)
{
    return AnyRow(db, "SELECT 1 FROM downloads WHERE source = 'file' AND sha256 = ?1 LIMIT 1",
                  sha256, found);
}
