#include "history/readings.h"

#include "history/bind.h"
#include "reading/flag.h"

#include <cmath>
#include <sqlite3.h>

static const char Cols[] =
    "SELECT r.id, m.serial, m.model, r.meter_time, r.kind, r.event, r.insulin_type, r.mmol_tenths,"
    " r.amount, r.mgdl, r.value, r.mmol, r.line, r.times, r.first_download, r.true_offset,"
    " r.meter_id";

// The newest flag of the reading's meter that names the reading or whose
// period holds its true time: one look-up in the meter's few flags, left
// out when the history has none.
static const char FlagCols[] = ", f.why, f.reason FROM records r JOIN meters m ON m.id = r.meter_id"
                               " LEFT JOIN flags f ON f.id = (SELECT g.id FROM flags g"
                               " WHERE g.meter_id = r.meter_id AND (g.record_id = r.id"
                               " OR r.true_time BETWEEN g.since AND g.until)"
                               " ORDER BY g.id DESC LIMIT 1)";
static const char NoFlagCols[] = ", NULL, NULL FROM records r JOIN meters m ON m.id = r.meter_id";

// The person's readings: their meter is the person's at their true time.
static const char OfPerson[] = " AND EXISTS (SELECT 1 FROM assignments a WHERE a.serial = m.serial"
                               " AND a.person_id = ?4 AND r.true_time BETWEEN a.since AND a.until)";
static const char OfNobody[] = " AND NOT EXISTS (SELECT 1 FROM assignments a"
                               " WHERE a.serial = m.serial"
                               " AND r.true_time BETWEEN a.since AND a.until)";

// Whether the query's table holds a row.
static DbResult Any(Db& db, const char* sql, bool* any)
{
    Stmt st;
    DbResult r = st.Prepare(db, sql);
    if (r.ok())
        r = st.Step();
    *any = r.code == SQLITE_ROW && st.Int(0) != 0;
    return r.ok() ? DbResult{} : r;
}

DbResult OpenReadings(Db& db, const ReadingQuery& q, ReadingCursor* c)
{
    c->done = false;
    // each form has its own index: one meter's by (meter_id, time), every
    // meter's by time alone; meter time by the identity index
    bool flags = false;
    DbResult r = Any(db, "SELECT EXISTS (SELECT 1 FROM flags)", &flags);
    if (!r.ok())
        return r;
    std::string sql = std::string(Cols) + (flags ? FlagCols : NoFlagCols);
    const char* t = q.meterTime ? "r.meter_time" : "r.true_time";
    sql += std::string(" WHERE ") + (q.meter ? "r.meter_id = ?1" : "?1 = 0") + " AND " + t +
           " BETWEEN ?2 AND ?3";
    if (q.person)
        sql += q.person == PersonNobody ? OfNobody : OfPerson;
    sql += std::string(" ORDER BY ") + t + ", r.first_download, r.seq, r.meter_id";
    r = c->st.Prepare(db, sql.c_str());
    if (r.ok())
        r = BindAll(c->st, q.meter, q.since, q.until);
    if (r.ok() && q.person && q.person != PersonNobody)
        r = c->st.Bind(4, q.person);
    return r;
}

DbResult NextReading(ReadingCursor* c, Reading* r, bool* got)
{
    *got = false;
    if (c->done)
        return {};
    Stmt& st = c->st;
    DbResult res = st.Step();
    if (!res.ok())
        return res;
    if (res.code != SQLITE_ROW) {
        c->done = true;
        return {};
    }
    *r = Reading();
    r->id = st.Int(0);
    r->serial = st.Text(1);
    r->profile = st.Text(2) == "profile";
    r->meter = WallFromSeconds(st.Int(3));
    r->kind = int(st.Int(4));
    r->event = int(st.Int(5));
    r->insulinType = int(st.Int(6));
    if (!st.IsNull(10)) {
        r->hasValue = true;
        r->value = st.Real(10);
        r->mmol = st.Int(11) != 0;
        r->mgdlKnown = !st.IsNull(9);
        r->mgdl = r->mgdlKnown ? double(st.Int(9)) : r->mmol ? std::round(r->value * 18) : r->value;
    }
    if (!st.IsNull(8)) {
        r->hasAmount = true;
        r->amount = st.Real(8);
    }
    r->line = st.Text(12);
    r->times = int(st.Int(13));
    r->download = st.Int(14);
    r->hasOffset = !st.IsNull(15);
    r->offset = r->hasOffset ? st.Int(15) : 0;
    r->meterId = st.Int(16);
    if (!st.IsNull(17)) {
        r->flag = FlagFromName(st.Text(17));
        r->flagReason = st.Text(18);
    }
    *got = true;
    return {};
}
