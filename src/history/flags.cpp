// The flags table's statements, every value bound: a flag names its kind
// by name (reading/flag.h), one record or a period of its meter.
#include "history/flags.h"

#include "history/bind.h"
#include "reading/flag.h"

#include <optional>
#include <sqlite3.h>

// The lookups and the insert share one transaction, so the meter and record checked are still
// there when the flag is written. A refusal comes back as an ok result with *refused filled, so a
// caller must look at both.
DbResult AddFlag(Db& db, const HistFlag& f, int64_t* id, std::string* refused)
{
    refused->clear();
    if (f.why < 0 || f.why >= FlagKinds) {
        *refused = "a flag needs one of not-this-person, control-solution, test or error";
        return {};
    }
    // Both ends count, so a period of one second (since equal to until) passes. With a record
    // given, since and until are not looked at.
    if (!f.record && f.until < f.since) {
        *refused = "the period ends before it begins";
        return {};
    }
    Txn txn(db);
    Stmt meter, rec, ins;
    DbResult r = txn.Begin();
    if (r.ok())
        r = meter.Prepare(db, "SELECT serial FROM meters WHERE id = ?1");
    if (r.ok())
        r = BindAll(meter, f.meter);
    if (r.ok())
        r = meter.Step();
    // A step that finds nothing is SQLITE_DONE, which ok() accepts, so the row has to be tested
    // for apart. Returning here lets txn roll back.
    if (r.ok() && r.code != SQLITE_ROW) {
        *refused = "the history has no meter " + std::to_string(f.meter);
        return {};
    }
    if (r.ok() && f.record) {
        r = rec.Prepare(db, "SELECT meter_id FROM records WHERE id = ?1");
        if (r.ok())
            r = BindAll(rec, f.record);
        if (r.ok())
            r = rec.Step();
        // The missing row is tested first: rec has a column to read only while it stands on a row.
        if (r.ok() && r.code != SQLITE_ROW)
            *refused = "the history has no record " + std::to_string(f.record);
        else if (r.ok() && rec.Int(0) != f.meter)
            *refused = "record " + std::to_string(f.record) + " is not of meter " + meter.Text(0);
        if (!refused->empty())
            return {};
    }
    // Either the record or the two ends of the period get a value, never both.
    std::optional<int64_t> record, since, until;
    if (f.record)
        record = f.record;
    else
        since = f.since, until = f.until;
    std::optional<std::string> set;
    if (!f.set.empty())
        set = f.set;
    if (r.ok())
        r = ins.Prepare(db, "INSERT INTO flags(meter_id, record_id, since, until, why, reason,"
                            " set_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6,"
                            " coalesce(?7, strftime('%Y-%m-%dT%H:%M:%SZ', 'now')))");
    if (r.ok())
        r = RunWith(ins, f.meter, record, since, until, std::string(FlagName(f.why)), f.reason,
                    set);
    // Set before the commit, so *id counts only when the returned result is ok.
    if (r.ok())
        *id = db.LastRowId();
    return r.ok() ? txn.Commit() : r;
}

DbResult ListFlags(Db& db, int64_t meter, std::vector<HistFlag>* rows)
{
    rows->clear();
    Stmt st;
    DbResult r = st.Prepare(db, "SELECT f.id, f.meter_id, m.serial, ifnull(f.record_id, 0),"
                                " ifnull(f.since, 0), ifnull(f.until, 0), f.why, f.reason,"
                                " f.set_at FROM flags f JOIN meters m ON m.id = f.meter_id"
                                " WHERE ?1 = 0 OR f.meter_id = ?1 ORDER BY f.id");
    if (r.ok())
        r = BindAll(st, meter);
    // A failed prepare or bind skips the loop and is returned as it is; a normal end is
    // SQLITE_DONE, turned into a plain ok below.
    while (r.ok() && (r = st.Step()).code == SQLITE_ROW) {
        HistFlag f;
        f.id = st.Int(0);
        f.meter = st.Int(1);
        f.serial = st.Text(2);
        f.record = st.Int(3);
        f.since = st.Int(4);
        f.until = st.Int(5);
        f.why = FlagFromName(st.Text(6));
        f.reason = st.Text(7);
        f.set = st.Text(8);
        rows->push_back(f);
    }
    return r.code == SQLITE_DONE ? DbResult{} : r;
}

DbResult RemoveFlag(Db& db, int64_t id, bool* found)
{
    Stmt st;
    DbResult r = st.Prepare(db, "DELETE FROM flags WHERE id = ?1");
    if (r.ok())
        r = BindAll(st, id);
    // Changes() still holds an earlier statement's count when this one fails, so *found also asks
    // for SQLITE_DONE.
    if (r.ok())
        r = st.Step();
    *found = r.code == SQLITE_DONE && db.Changes() > 0;
    return r.code == SQLITE_DONE ? DbResult{} : r;
}
