/*
 * Reads and writes the marks in the sent table. ReadSent turns the stored kind words back into
 * SentKind numbers; MarkSent and UnmarkSent go the other way through SentKindName. Both writers
 * prepare one statement, run it once per item inside a Txn, and reach Commit only when every item
 * has succeeded.
 */
#include "history/sent.h"

#include <sqlite3.h>
#include <tuple>

// Indexed by SentKind, so the order must follow the enum. The words are stored in rows: changing
// one would leave its old marks unmatched.
static const char* const KindNames[SentKinds] = {"entry", "treatment", "bgcheck", "fhir"};

const char* SentKindName(int kind) { return kind >= 0 && kind < SentKinds ? KindNames[kind] : ""; }

// The address takes no part, since a set holds one destination's marks.
bool HistSent::operator<(const HistSent& o) const
{
    return std::tie(record, copy, kind) < std::tie(o.record, o.copy, o.kind);
}

DbResult ReadSent(Db& db, const std::string& url, int64_t meter, std::set<HistSent>* sent)
{
    sent->clear();
    Stmt st;
    // The meter is known only through records, hence the join.
    DbResult r = st.Prepare(db, "SELECT s.record_id, s.copy, s.kind FROM sent s"
                                " JOIN records r ON r.id = s.record_id"
                                " WHERE s.url = ?1 AND r.meter_id = ?2");
    if (r.ok())
        r = st.Bind(1, url);
    if (r.ok())
        r = st.Bind(2, meter);
    while (r.ok() && (r = st.Step()).code == SQLITE_ROW) {
        HistSent m;
        m.record = st.Int(0);
        m.copy = int(st.Int(1));
        // A word not in KindNames leaves SentKinds here, which equals no real kind.
        m.kind = SentKinds;
        for (int k = 0; k < SentKinds; ++k)
            if (st.Text(2) == KindNames[k])
                m.kind = k;
        sent->insert(m);
    }
    return r.code == SQLITE_DONE ? DbResult{} : r;
}

DbResult MarkSent(Db& db, const std::string& url, const std::vector<HistSent>& items)
{
    Txn txn(db);
    Stmt ins;
    DbResult r = txn.Begin();
    if (r.ok())
        r = ins.Prepare(db, "INSERT INTO sent(url, record_id, copy, kind) VALUES (?1, ?2, ?3, ?4)"
                            " ON CONFLICT DO NOTHING");
    // Bound once for all items, so it relies on Reset keeping bound values.
    if (r.ok())
        r = ins.Bind(1, url);
    for (const HistSent& s : items) {
        if (r.ok())
            r = ins.Bind(2, s.record);
        if (r.ok())
            r = ins.Bind(3, int64_t(s.copy));
        if (r.ok())
            r = ins.Bind(4, std::string(SentKindName(s.kind)));
        if (r.ok())
            r = ins.Step();
        // SQLite refuses new bindings on a stepped statement until it is reset.
        if (r.code == SQLITE_DONE)
            r = ins.Reset();
        if (!r.ok())
            return r;
    }
    return r.ok() ? txn.Commit() : r;
}

DbResult UnmarkSent(Db& db, const std::string& url, const std::vector<HistSent>& items)
{
    Txn txn(db);
    Stmt del;
    DbResult r = txn.Begin();
    if (r.ok())
        r = del.Prepare(db, "DELETE FROM sent WHERE url = ?1 AND record_id = ?2 AND copy = ?3"
                            " AND kind = ?4");
    if (r.ok())
        r = del.Bind(1, url);
    // An item without a mark deletes no row, which is no failure.
    for (const HistSent& s : items) {
        if (r.ok())
            r = del.Bind(2, s.record);
        if (r.ok())
            r = del.Bind(3, int64_t(s.copy));
        if (r.ok())
            r = del.Bind(4, std::string(SentKindName(s.kind)));
        if (r.ok())
            r = del.Step();
        if (r.code == SQLITE_DONE)
            r = del.Reset();
        if (!r.ok())
            return r;
    }
    return r.ok() ? txn.Commit() : r;
}
