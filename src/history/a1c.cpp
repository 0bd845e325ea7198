// The a1c table's statements, every value bound.
#include "history/a1c.h"

#include "history/bind.h"

#include <sqlite3.h>

// Looks the day up first because the INSERT OR REPLACE does not tell whether it replaced a row.
// *replaced is set before the insert runs, so it counts only when the result is ok.
DbResult AddA1c(Db& db, const HistA1c& a, bool* replaced)
{
    Stmt had, put;
    DbResult r = had.Prepare(db, "SELECT 1 FROM a1c WHERE day = ?1");
    if (r.ok())
        r = had.Bind(1, a.day);
    if (r.ok())
        r = had.Step();
    if (!r.ok())
        return r;
    *replaced = r.code == SQLITE_ROW;
    r = put.Prepare(db, "INSERT OR REPLACE INTO a1c(day, value, unit, entered)"
                        " VALUES (?1, ?2, ?3, ?4)");
    if (r.ok())
        r = put.Bind(1, a.day);
    if (r.ok())
        r = put.Bind(2, a.value);
    if (r.ok())
        r = put.Bind(3, a.unit);
    if (r.ok())
        r = put.Bind(4, a.entered);
    if (r.ok())
        r = put.Step();
    return r.code == SQLITE_DONE ? DbResult{} : r;
}

// After a failure part way, rows holds what was read until then. Days are text as YYYY-MM-DD, so
// sorting the text sorts by date.
DbResult ListA1c(Db& db, std::vector<HistA1c>* rows)
{
    rows->clear();
    Stmt st;
    DbResult r = st.Prepare(db, "SELECT day, value, unit, entered FROM a1c ORDER BY day");
    while (r.ok() && (r = st.Step()).code == SQLITE_ROW)
        rows->push_back({st.Text(0), st.Real(1), st.Text(2), st.Text(3)});
    return r.code == SQLITE_DONE ? DbResult{} : r;
}

// A day without a result is a success with *found false. Changes() is read only after the DELETE
// has finished, since it tells of the latest completed change.
DbResult RemoveA1c(Db& db, const std::string& day, bool* found)
{
    Stmt st;
    DbResult r = st.Prepare(db, "DELETE FROM a1c WHERE day = ?1");
    if (r.ok())
        r = st.Bind(1, day);
    if (r.ok())
        r = st.Step();
    *found = r.code == SQLITE_DONE && db.Changes() > 0;
    return r.code == SQLITE_DONE ? DbResult{} : r;
}
