// The people and assignments tables' statements, every value bound; the
// overlap rule of assignments checked and applied in one transaction.
#include "history/people.h"

#include "history/bind.h"
#include "reading/reading.h"

#include <cctype>
#include <cstdio>
#include <sqlite3.h>

// The time now as the history keeps it, when the caller gave none.
static const char Now[] = "strftime('%Y-%m-%dT%H:%M:%SZ', 'now')";

// An empty text means the caller gave none. As no value, it lets the inserts' coalesce fall back
// to the time now.
static std::optional<std::string> Optional(const std::string& s)
{
    if (s.empty())
        return std::nullopt;
    return s;
}

// Reads the columns by position: PersonCols and the query in PersonOfMeter must both keep the
// order id, name, born, ident, added. The statement must stand on a row.
static HistPerson PersonOf(Stmt& st)
{
    HistPerson p;
    p.id = st.Int(0);
    p.name = st.Text(1);
    p.born = st.Text(2);
    p.ident = st.Text(3);
    p.added = st.Text(4);
    return p;
}

// Callers append their own WHERE or ORDER BY, which has to begin with a space.
static const char PersonCols[] = "SELECT id, name, born, ident, added FROM people";

// Why p's name or identifier cannot be taken (empty when it can); a person
// may keep its own (self).
static DbResult Taken(Db& db, const std::string& name, const std::string& ident, int64_t self,
                      std::string* refused)
{
    refused->clear();
    if (name.empty()) {
        *refused = "a person needs a name";
        return {};
    }
    Stmt st;
    // Comparing with NULL is never true in SQL, so people without an identifier do not clash with
    // each other over it.
    DbResult r = st.Prepare(db, "SELECT name, ident = ?2 FROM people"
                                " WHERE id <> ?3 AND (name = ?1 OR ident = ?2) LIMIT 1");
    if (r.ok())
        r = BindAll(st, name, Optional(ident), self);
    if (r.ok())
        r = st.Step();
    // When no identifier was given the comparison is NULL and reads as 0, which picks the message
    // about the name. A row that matches both is reported by its identifier.
    if (r.code == SQLITE_ROW)
        *refused = st.Int(1) ? "the identifier " + ident + " is already " + st.Text(0) + "'s"
                             : "a person named " + name + " is already in the history";
    return r.ok() ? DbResult{} : r;
}

// The transaction takes the write lock before Taken looks, so no other connection can add the same
// name between the check and the insert. A name or identifier in use gives an ok result with
// *refused filled.
DbResult AddPerson(Db& db, const HistPerson& p, int64_t* id, std::string* refused)
{
    Txn txn(db);
    Stmt ins;
    DbResult r = txn.Begin();
    if (r.ok())
        r = Taken(db, p.name, p.ident, 0, refused);
    if (!r.ok() || !refused->empty())
        return r;
    // Now is an SQL expression, not a value, so it is joined into the text instead of bound. It is
    // a constant of this code; what the caller gives is bound.
    std::string sql = std::string("INSERT INTO people(name, born, ident, added)"
                                  " VALUES (?1, ?2, ?3, coalesce(?4, ") +
                      Now + "))";
    r = ins.Prepare(db, sql.c_str());
    if (r.ok())
        r = RunWith(ins, p.name, Optional(p.born), Optional(p.ident), Optional(p.added));
    // Read right after the insert; it holds only if the commit below succeeds.
    if (r.ok())
        *id = db.LastRowId();
    return r.ok() ? txn.Commit() : r;
}

DbResult ListPeople(Db& db, std::vector<HistPerson>* rows)
{
    rows->clear();
    Stmt st;
    std::string sql = std::string(PersonCols) + " ORDER BY name";
    DbResult r = st.Prepare(db, sql.c_str());
    while (r.ok() && (r = st.Step()).code == SQLITE_ROW)
        rows->push_back(PersonOf(st));
    return r.code == SQLITE_DONE ? DbResult{} : r;
}

// Three outcomes share an ok result: no such person (*found false), a name refused (*found true,
// *refused filled) and renamed (*found true, *refused empty).
DbResult RenamePerson(Db& db, int64_t id, const std::string& name, bool* found,
                      std::string* refused)
{
    *found = false;
    refused->clear();
    Txn txn(db);
    Stmt had, put;
    DbResult r = txn.Begin();
    if (r.ok())
        r = had.Prepare(db, "SELECT 1 FROM people WHERE id = ?1");
    if (r.ok())
        r = BindAll(had, id);
    if (r.ok())
        r = had.Step();
    if (!r.ok() || r.code != SQLITE_ROW)
        return r.ok() ? DbResult{} : r;
    *found = true;
    // The identifier does not change, so an empty one is passed and only the name is checked.
    // Passing id leaves the person's own row out, so giving it the name it already has is no
    // clash.
    r = Taken(db, name, "", id, refused);
    if (!r.ok() || !refused->empty())
        return r;
    r = put.Prepare(db, "UPDATE people SET name = ?2 WHERE id = ?1");
    if (r.ok())
        r = RunWith(put, id, name);
    return r.ok() ? txn.Commit() : r;
}

// The one person a query with text (or a number) bound to ?1 gives.
static DbResult OnePerson(Db& db, const char* where, const std::string& text, HistPerson* p,
                          bool* found)
{
    // where is joined into the SQL and must be this code's own text; only text comes from outside,
    // and it is bound. *p is left alone when nobody matches.
    Stmt st;
    std::string sql = std::string(PersonCols) + where;
    DbResult r = st.Prepare(db, sql.c_str());
    if (r.ok())
        r = st.Bind(1, text);
    if (r.ok())
        r = st.Step();
    *found = r.code == SQLITE_ROW;
    if (*found)
        *p = PersonOf(st);
    return r.ok() ? DbResult{} : r;
}

// Tries the name, then the identifier, then the id, and stops at the first match: a person named
// "12" is found before the person whose id is 12.
DbResult FindPerson(Db& db, const std::string& text, HistPerson* p, bool* found)
{
    DbResult r = OnePerson(db, " WHERE name = ?1", text, p, found);
    if (r.ok() && !*found)
        r = OnePerson(db, " WHERE ident = ?1", text, p, found);
    // At most 18 digits are taken, which always fit in an int64_t, so stoll cannot throw for
    // range. A sign is no digit, so "-5" is not tried as an id, while "007" looks for id 7.
    bool digits = !text.empty() && text.size() < 19;
    // isdigit is undefined for negative values, which bytes of UTF-8 text can be where char is
    // signed.
    for (char c : text)
        digits = digits && isdigit((unsigned char)c);
    if (r.ok() && !*found && digits) {
        Stmt st;
        std::string sql = std::string(PersonCols) + " WHERE id = ?1";
        r = st.Prepare(db, sql.c_str());
        if (r.ok())
            r = BindAll(st, int64_t(std::stoll(text)));
        if (r.ok())
            r = st.Step();
        *found = r.code == SQLITE_ROW;
        if (*found)
            *p = PersonOf(st);
    }
    return r.ok() ? DbResult{} : r;
}

// A day of a period's end, YYYY-MM-DD.
static std::string DayText(int64_t s)
{
    // The time of day is dropped, so a period ending at 23:59:59 shows that same day.
    WallTime t = WallFromSeconds(s);
    char d[16];
    snprintf(d, sizeof d, "%04d-%02d-%02d", t.y, t.mo, t.d);
    return d;
}

// A period in words: "from 2026-01-01 to 2026-03-31", "from 2026-01-01
// on", "up to 2026-03-31", "at any time".
static std::string PeriodText(int64_t since, int64_t until)
{
    // The two extremes of int64_t stand for open ends. They are sorted out first, so DayText is
    // not asked for a day at either of them.
    if (since == INT64_MIN && until == INT64_MAX)
        return "at any time";
    if (since == INT64_MIN)
        return "up to " + DayText(until);
    if (until == INT64_MAX)
        return "from " + DayText(since) + " on";
    return "from " + DayText(since) + " to " + DayText(until);
}

// Keeps one meter from belonging to two people at the same time. An overlap with someone else's
// period is refused; overlapping periods of the same person are deleted and the new one is put in
// their place as given, not widened to cover them.
DbResult Assign(Db& db, const HistAssignment& a, int64_t* id, std::string* refused)
{
    refused->clear();
    if (a.serial.empty()) {
        *refused = "an assignment needs a meter's serial number";
        return {};
    }
    if (a.until < a.since) {
        *refused = "the period ends before it begins";
        return {};
    }
    Txn txn(db);
    Stmt who, over, drop, ins;
    DbResult r = txn.Begin();
    if (r.ok())
        r = who.Prepare(db, "SELECT 1 FROM people WHERE id = ?1");
    if (r.ok())
        r = BindAll(who, a.person);
    if (r.ok())
        r = who.Step();
    if (r.ok() && r.code != SQLITE_ROW) {
        *refused = "there is no person " + std::to_string(a.person);
        return {};
    }
    // Two periods overlap when each begins no later than the other ends, both ends included.
    // Against a held 100 to 200, a new 200 to 300 overlaps (200 >= 200), while 201 to 300 does
    // not.
    if (r.ok())
        r = over.Prepare(db, "SELECT a.id, a.person_id, p.name, a.since, a.until"
                             " FROM assignments a JOIN people p ON p.id = a.person_id"
                             " WHERE a.serial = ?1 AND a.since <= ?3 AND a.until >= ?2"
                             " ORDER BY a.since");
    if (r.ok())
        r = BindAll(over, a.serial, a.since, a.until);
    // The ids are only gathered here. Deleting from the table while this query still steps through
    // it could change which rows come, and a later row may yet belong to someone else and refuse
    // the whole request.
    std::vector<int64_t> same;
    while (r.ok() && (r = over.Step()).code == SQLITE_ROW) {
        if (over.Int(1) == a.person) {
            same.push_back(over.Int(0));
            continue;
        }
        *refused = a.serial + " is " + over.Text(2) + "'s " + PeriodText(over.Int(3), over.Int(4));
        return {};
    }
    if (r.ok())
        r = drop.Prepare(db, "DELETE FROM assignments WHERE id = ?1");
    // The query's end left r at SQLITE_DONE, which is ok. After a failed delete the rest are
    // skipped and the insert is not reached.
    for (int64_t s : same)
        if (r.ok())
            r = RunWith(drop, s);
    std::string sql = std::string("INSERT INTO assignments(serial, person_id, since, until, added)"
                                  " VALUES (?1, ?2, ?3, ?4, coalesce(?5, ") +
                      Now + "))";
    if (r.ok())
        r = ins.Prepare(db, sql.c_str());
    if (r.ok())
        r = RunWith(ins, a.serial, a.person, a.since, a.until, Optional(a.added));
    // The new row's id; the ids of the assignments it replaced are gone.
    if (r.ok())
        *id = db.LastRowId();
    // The deletes and the insert take effect together, so a failure leaves the earlier assignments
    // as they were.
    return r.ok() ? txn.Commit() : r;
}

// Column positions follow the SELECT in ListAssignments; change the two together.
static HistAssignment AssignmentOf(Stmt& st)
{
    HistAssignment a;
    a.id = st.Int(0);
    a.serial = st.Text(1);
    a.person = st.Int(2);
    a.since = st.Int(3);
    a.until = st.Int(4);
    a.added = st.Text(5);
    return a;
}

// Sorted by serial and then start, so the periods of one meter stand together in order of time.
DbResult ListAssignments(Db& db, std::vector<HistAssignment>* rows)
{
    rows->clear();
    Stmt st;
    DbResult r = st.Prepare(db, "SELECT id, serial, person_id, since, until, added"
                                " FROM assignments ORDER BY serial, since, id");
    while (r.ok() && (r = st.Step()).code == SQLITE_ROW)
        rows->push_back(AssignmentOf(st));
    return r.code == SQLITE_DONE ? DbResult{} : r;
}

// BETWEEN includes both ends, as the overlap test in Assign does, so that rule leaves at most one
// match. Were there more, the period that starts latest would win. at must be on the same scale as
// since and until.
DbResult PersonOfMeter(Db& db, const std::string& serial, int64_t at, HistPerson* p, bool* found)
{
    *found = false;
    Stmt st;
    DbResult r = st.Prepare(db, "SELECT p.id, p.name, p.born, p.ident, p.added"
                                " FROM assignments a JOIN people p ON p.id = a.person_id"
                                " WHERE a.serial = ?1 AND ?2 BETWEEN a.since AND a.until"
                                " ORDER BY a.since DESC LIMIT 1");
    if (r.ok())
        r = BindAll(st, serial, at);
    if (r.ok())
        r = st.Step();
    *found = r.code == SQLITE_ROW;
    // Without a match *p keeps what the caller had in it, so *found has to be tested first.
    if (*found)
        *p = PersonOf(st);
    return r.ok() ? DbResult{} : r;
}
