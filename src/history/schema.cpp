#include "history/schema.h"

#include "history/open.h"

#include <string>

// Step i takes a database from version i to version i + 1.
static const char* const Steps[] = {
    // 0 -> 1: the meters, the downloads and imports, the readings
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
    " PRIMARY KEY (url, record_id, copy)) WITHOUT ROWID;",
};
static_assert(sizeof Steps / sizeof Steps[0] == HistorySchema);

DbResult MigrateHistory(Db& db, int64_t from)
{
    for (int64_t v = from; v < HistorySchema; ++v) {
        Txn txn(db);
        DbResult r = txn.Begin();
        if (r.ok())
            r = db.Exec(Steps[v]);
        // the version is the program's own number, never outside input
        std::string set = "PRAGMA user_version=" + std::to_string(v + 1);
        if (r.ok())
            r = db.Exec(set.c_str());
        if (r.ok())
            r = txn.Commit();
        if (!r.ok())
            return r;
    }
    return {};
}
