/*
 * Reads and extends the table of acknowledged copies, keyed by url, record and copy. ReadSent
 * reaches the meter through records, since sent has no meter column. MarkSent adds its items all
 * together or not at all.
 */
#include "history/sent.h"

#include <sqlite3.h>

DbResult ReadSent(Db& db, const std::string& url, int64_t meter,
                  std::set<std::pair<int64_t, int>>* sent)
{
    sent->clear();
    Stmt st;
    DbResult r = st.Prepare(db, "SELECT s.record_id, s.copy FROM sent s"
                                " JOIN records r ON r.id = s.record_id"
                                " WHERE s.url = ?1 AND r.meter_id = ?2");
    if (r.ok())
        r = st.Bind(1, url);
    if (r.ok())
        r = st.Bind(2, meter);
    while (r.ok() && (r = st.Step()).code == SQLITE_ROW)
        sent->insert({st.Int(0), int(st.Int(1))});
    // The end of the rows is handed back as a plain SQLITE_OK.
    return r.code == SQLITE_DONE ? DbResult{} : r;
}

DbResult MarkSent(Db& db, const std::string& url, const std::vector<HistSent>& items)
{
    // Declared before ins, so on an early return the statement is finalized first and the rollback
    // follows.
    Txn txn(db);
    Stmt ins;
    DbResult r = txn.Begin();
    if (r.ok())
        r = ins.Prepare(db, "INSERT INTO sent(url, record_id, copy, kind) VALUES (?1, ?2, ?3, ?4)"
                            " ON CONFLICT DO NOTHING");
    if (r.ok())
        r = ins.Bind(1, url);
    for (const HistSent& s : items) {
        if (r.ok())
            r = ins.Bind(2, s.record);
        if (r.ok())
            r = ins.Bind(3, int64_t(s.copy));
        if (r.ok())
            r = ins.Bind(4, std::string(s.entry ? "entry" : "treatment"));
        if (r.ok())
            r = ins.Step();
        if (r.code == SQLITE_DONE)
            r = ins.Reset();
        // Leaving here without Commit undoes the rows already inserted.
        if (!r.ok())
            return r;
    }
    return r.ok() ? txn.Commit() : r;
}
