#include "history/schema.h"

#include "dump/dumpline.h"
#include "dump/fields.h"
#include "history/bind.h"
#include "history/open.h"
#include "history/store.h"

#include <map>
#include <sqlite3.h>
#include <string>

// 0 -> 1: the meters, the downloads and imports, the readings keyed by
// their line's text. Kept as it was: every history is made through it.
static const char Version1[] =
    "CREATE TABLE meters ("
    " id INTEGER PRIMARY KEY,"
    " serial TEXT NOT NULL UNIQUE,"
    " model TEXT NOT NULL," // 'onetouch' or 'profile'
    " units TEXT NOT NULL," // the header's fields as it gave them
    " date_fmt TEXT NOT NULL,"
    " time_fmt TEXT NOT NULL);"
    "CREATE TABLE downloads ("
    " id INTEGER PRIMARY KEY,"
    " meter_id INTEGER NOT NULL REFERENCES meters(id),"
    " pc_time TEXT NOT NULL,"
    " source TEXT NOT NULL CHECK (source IN ('download', 'file')),"
    " file_name TEXT,"
    " sha256 TEXT,"
    " header TEXT NOT NULL,"
    " record_count INTEGER NOT NULL,"
    " new_count INTEGER NOT NULL,"
    // the meter's clock read right after the download, as it answered,
    // and the PC's time less the meter's, in seconds; NULL when not read
    " meter_clock TEXT,"
    " clock_offset INTEGER);"
    "CREATE INDEX downloads_meter ON downloads(meter_id);"
    // line: the stored line as verified; key: its text before the
    // checksum, which is what makes two lines the same reading
    "CREATE TABLE records ("
    " id INTEGER PRIMARY KEY,"
    " meter_id INTEGER NOT NULL REFERENCES meters(id),"
    " key TEXT NOT NULL,"
    " line TEXT NOT NULL,"
    " meter_date TEXT NOT NULL,"
    " meter_time TEXT NOT NULL,"
    " reading TEXT NOT NULL,"
    " kind INTEGER NOT NULL,"
    " status INTEGER NOT NULL,"
    " value REAL,"
    " units TEXT,"
    " event INTEGER,"
    " insulin_type INTEGER,"
    " amount REAL,"
    " times INTEGER NOT NULL CHECK (times > 0),"
    " UNIQUE (meter_id, key));"
    "CREATE INDEX records_date ON records(meter_id, meter_date, meter_time);"
    "CREATE INDEX records_kind ON records(kind);"
    "CREATE INDEX records_event ON records(event);"
    "CREATE TABLE download_records ("
    " download_id INTEGER NOT NULL REFERENCES downloads(id),"
    " record_id INTEGER NOT NULL REFERENCES records(id),"
    " times INTEGER NOT NULL CHECK (times > 0),"
    " PRIMARY KEY (download_id, record_id)) WITHOUT ROWID;"
    "CREATE INDEX download_records_record ON download_records(record_id);"
    // what a Nightscout site (url, as given to upload) has acknowledged:
    // each copy of a record held more than once apart, from 0
    "CREATE TABLE sent ("
    " url TEXT NOT NULL,"
    " record_id INTEGER NOT NULL REFERENCES records(id),"
    " copy INTEGER NOT NULL CHECK (copy >= 0),"
    " kind TEXT NOT NULL CHECK (kind IN ('entry', 'treatment')),"
    " PRIMARY KEY (url, record_id, copy)) WITHOUT ROWID;";

// 1 -> 2: the readings keyed by who they are (reading/identity.h), not by
// their line's text. The version 1 tables are set aside under other names
// (their references left as they read) and replayed download by download.
static const char Version2Tables[] =
    "DROP INDEX IF EXISTS records_date;"
    "DROP INDEX IF EXISTS records_kind;"
    "DROP INDEX IF EXISTS records_event;"
    "DROP INDEX IF EXISTS download_records_record;"
    "PRAGMA legacy_alter_table=ON;"
    "ALTER TABLE records RENAME TO v1_records;"
    "ALTER TABLE download_records RENAME TO v1_links;"
    "PRAGMA legacy_alter_table=OFF;"
    // One row per group of the identity rule and mg/dL value: times is how
    // many readings it stands for. meter_time is the meter's own date and
    // time as seconds since 1970-01-01 of its clock; mgdl NULL when only
    // mmol/L is known of them (or they have no glucose); mmol_tenths the
    // mmol/L the meter shows for the glucose, amount the units or grams;
    // value and mmol what the stored line shows. first_download brought
    // it, seq is its place there counted from the oldest line.
    // true_offset: the TrueOffset of the first download holding it whose
    // clock was read (NULL when none was); true_time the meter's time
    // plus it (the meter's time when NULL).
    "CREATE TABLE records ("
    " id INTEGER PRIMARY KEY,"
    " meter_id INTEGER NOT NULL REFERENCES meters(id),"
    " meter_time INTEGER NOT NULL,"
    " kind INTEGER NOT NULL,"
    " event INTEGER NOT NULL,"        // -1 for insulin, whose field is the type
    " insulin_type INTEGER NOT NULL," // -1 unless insulin
    " mmol_tenths INTEGER,"
    " amount REAL,"
    " mgdl INTEGER,"
    " value REAL,"
    " mmol INTEGER,"
    " line TEXT NOT NULL,"
    " times INTEGER NOT NULL CHECK (times > 0),"
    " first_download INTEGER NOT NULL REFERENCES downloads(id),"
    " seq INTEGER NOT NULL,"
    " true_offset INTEGER,"
    " true_time INTEGER NOT NULL);"
    "CREATE UNIQUE INDEX records_identity ON records(meter_id, meter_time, kind, event,"
    " insulin_type, ifnull(mmol_tenths, -1), ifnull(amount, -1), ifnull(mgdl, -1));"
    "CREATE INDEX records_true ON records(meter_id, true_time, first_download, seq);"
    "CREATE INDEX records_true_all ON records(true_time, first_download, seq, meter_id);"
    "CREATE TABLE download_records ("
    " download_id INTEGER NOT NULL REFERENCES downloads(id),"
    " record_id INTEGER NOT NULL REFERENCES records(id),"
    " times INTEGER NOT NULL CHECK (times > 0),"
    " PRIMARY KEY (download_id, record_id)) WITHOUT ROWID;"
    "CREATE INDEX download_records_record ON download_records(record_id);";

// Replays each version 1 download, oldest first, through the store: a row
// keeps the id of the version 1 record that made it, so upload marks and
// links stay; a record the new rule finds to be one already held (the
// same reading in other units, date order or time form) has its marks
// moved to that row. Each download's new count is the rule's.
static DbResult ReplayVersion1(Db& db)
{
    Stmt downloads, lines, top, newCount, moveSent, dropSent;
    DbResult r = downloads.Prepare(db, "SELECT id, meter_id, header, clock_offset FROM downloads"
                                       " ORDER BY id");
    if (r.ok())
        r = lines.Prepare(db, "SELECT r.id, r.line, l.times FROM v1_links l"
                              " JOIN v1_records r ON r.id = l.record_id"
                              " WHERE l.download_id = ?1 ORDER BY r.id");
    if (r.ok())
        r = top.Prepare(db, "SELECT ifnull(max(id), 0) FROM v1_records");
    if (r.ok())
        r = newCount.Prepare(db, "UPDATE downloads SET new_count = ?2 WHERE id = ?1");
    if (r.ok())
        r = moveSent.Prepare(db, "UPDATE OR IGNORE sent SET record_id = ?2 WHERE record_id = ?1");
    if (r.ok())
        r = dropSent.Prepare(db, "DELETE FROM sent WHERE record_id = ?1");
    if (r.ok())
        r = top.Step();
    if (!r.ok())
        return r;
    ReadingStore store;
    r = store.Prepare(db);
    store.nextId = top.Int(0) + 1;
    std::map<int64_t, int64_t> rowOf; // version 1 record -> the row it went to
    struct Done {
        int64_t id;
        int fresh;
    };
    std::vector<Done> counts;
    while (r.ok() && (r = downloads.Step()).code == SQLITE_ROW) {
        int64_t download = downloads.Int(0), meter = downloads.Int(1);
        DumpHdrRec h{};
        std::string hdr = downloads.Text(2);
        if (!ReadDumpHdr(hdr.c_str(), &h))
            return {SQLITE_ERROR,
                    "download " + std::to_string(download) + ": bad dump header line"};
        int order = HdrDateOrder(h.DateFmt);
        std::optional<int64_t> offset;
        if (!downloads.IsNull(3))
            offset = TrueOffset(downloads.Int(3));
        std::vector<StoreLine> ls;
        r = BindAll(lines, download);
        while (r.ok() && (r = lines.Step()).code == SQLITE_ROW) {
            StoreLine l;
            l.wantId = lines.Int(0);
            std::string why;
            if (!ReadingFromLine(lines.Text(1), order ? order : OrderMDY, &l.reading, &why)) {
                lines.Reset();
                return {SQLITE_ERROR,
                        "record " + std::to_string(l.wantId) + " (" + lines.Text(1) + "): " + why};
            }
            for (int64_t t = lines.Int(2); t > 0; --t)
                ls.push_back(l);
        }
        lines.Reset();
        if (!r.ok())
            return r;
        for (size_t i = 0; i < ls.size(); ++i)
            ls[i].seq = int(ls.size() - 1 - i);
        int fresh = 0;
        std::vector<int64_t> rows;
        r = store.Add(meter, download, offset, ls, &fresh, &rows);
        for (size_t i = 0; r.ok() && i < ls.size(); ++i)
            rowOf.emplace(ls[i].wantId, rows[i]);
        counts.push_back({download, fresh});
    }
    if (!r.ok())
        return r;
    for (const Done& d : counts) {
        r = RunWith(newCount, d.id, d.fresh);
        if (!r.ok())
            return r;
    }
    for (const auto& [old, row] : rowOf) {
        if (old == row)
            continue;
        r = RunWith(moveSent, old, row);
        if (r.ok())
            r = RunWith(dropSent, old);
        if (!r.ok())
            return r;
    }
    return {};
}

// Fails when a reference of the schema's points at no row.
static DbResult NoBrokenReference(Db& db)
{
    Stmt st;
    DbResult r = st.Prepare(db, "PRAGMA foreign_key_check");
    if (r.ok())
        r = st.Step();
    if (r.ok() && r.code == SQLITE_ROW)
        return {SQLITE_CONSTRAINT, "row " + st.Text(1) + " of " + st.Text(0) +
                                       " would refer to a missing row of " + st.Text(2)};
    return r;
}

static DbResult Step1(Db& db) { return db.Exec(Version1); }

static DbResult Step2(Db& db)
{
    DbResult r = db.Exec(Version2Tables);
    if (r.ok())
        r = ReplayVersion1(db);
    if (r.ok())
        r = db.Exec("DROP TABLE v1_links; DROP TABLE v1_records;");
    if (r.ok())
        r = NoBrokenReference(db);
    return r;
}

// 2 -> 3: a mark for each kind of document a destination took of a reading
// (a Nightscout entry and its BG Check treatment apart, a FHIR server's
// Observation), and the lab's A1C results, one a day.
static const char Version3[] =
    "CREATE TABLE sent3 ("
    " url TEXT NOT NULL,"
    " record_id INTEGER NOT NULL REFERENCES records(id),"
    " copy INTEGER NOT NULL CHECK (copy >= 0),"
    " kind TEXT NOT NULL CHECK (kind IN ('entry', 'treatment', 'bgcheck', 'fhir')),"
    " PRIMARY KEY (url, record_id, copy, kind)) WITHOUT ROWID;"
    "INSERT INTO sent3(url, record_id, copy, kind) SELECT url, record_id, copy, kind FROM sent;"
    "DROP TABLE sent;"
    "ALTER TABLE sent3 RENAME TO sent;"
    // day: YYYY-MM-DD of the sample; value as the lab gave it, in unit
    "CREATE TABLE a1c ("
    " day TEXT NOT NULL PRIMARY KEY,"
    " value REAL NOT NULL CHECK (value > 0),"
    " unit TEXT NOT NULL CHECK (unit IN ('%', 'mmol/mol')),"
    " entered TEXT NOT NULL) WITHOUT ROWID;";

static DbResult Step3(Db& db) { return db.Exec(Version3); }

// 3 -> 4: the people the readings belong to, the dated assignments that
// give a meter to one of them (by serial: a meter need not be downloaded
// yet), and the flags that set readings aside. Periods are WallSeconds of
// the readings' true time, both ends included; a flag names one record or
// a period of its meter, never both, and its kind by name.
static const char Version4[] =
    "CREATE TABLE people ("
    " id INTEGER PRIMARY KEY,"
    " name TEXT NOT NULL UNIQUE CHECK (name <> ''),"
    " born TEXT,"         // YYYY-MM-DD
    " ident TEXT UNIQUE," // the clinic's; NULLs are never equal, so unique when given
    " added TEXT NOT NULL);"
    "CREATE TABLE assignments ("
    " id INTEGER PRIMARY KEY,"
    " serial TEXT NOT NULL,"
    " person_id INTEGER NOT NULL REFERENCES people(id),"
    " since INTEGER NOT NULL,"
    " until INTEGER NOT NULL CHECK (until >= since),"
    " added TEXT NOT NULL);"
    "CREATE INDEX assignments_serial ON assignments(serial, since);"
    "CREATE TABLE flags ("
    " id INTEGER PRIMARY KEY,"
    " meter_id INTEGER NOT NULL REFERENCES meters(id),"
    " record_id INTEGER REFERENCES records(id),"
    " since INTEGER,"
    " until INTEGER,"
    " why TEXT NOT NULL"
    " CHECK (why IN ('not-this-person', 'control-solution', 'test', 'error')),"
    " reason TEXT NOT NULL,"
    " set_at TEXT NOT NULL,"
    " CHECK ((record_id IS NULL AND since IS NOT NULL AND until >= since)"
    " OR (record_id IS NOT NULL AND since IS NULL AND until IS NULL)));"
    "CREATE INDEX flags_meter ON flags(meter_id);"
    "CREATE INDEX flags_record ON flags(record_id);";

static DbResult Step4(Db& db) { return db.Exec(Version4); }

// Step i takes a database from version i to version i + 1.
static DbResult (*const Steps[])(Db&) = {Step1, Step2, Step3, Step4};
static_assert(sizeof Steps / sizeof Steps[0] == HistorySchema);

DbResult MigrateHistory(Db& db, int64_t from, int64_t to)
{
    if (to < 0 || to > HistorySchema)
        to = HistorySchema;
    for (int64_t v = from; v < to; ++v) {
        Txn txn(db);
        DbResult r = txn.Begin();
        if (r.ok())
            r = Steps[v](db);
        // the version is the program's own number, never outside input
        std::string set = "PRAGMA user_version=" + std::to_string(v + 1);
        if (r.ok())
            r = db.Exec(set.c_str());
        if (r.ok())
            r = txn.Commit();
        if (!r.ok()) {
            db.Exec("PRAGMA legacy_alter_table=OFF");
            return r;
        }
    }
    return {};
}
