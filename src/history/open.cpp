#include "history/open.h"

#include "history/schema.h"

#include <filesystem>
#include <cstdio>
#include <sqlite3.h>
#include <system_error>

namespace fs = std::filesystem;

HistPlace HistoryPlace(const char* history, const char* xdgData, const char* home)
{
    HistPlace p;
    // An empty value counts as unset. A path given here leaves folder empty, so MakeHistoryFolder
    // does nothing for it.
    if (history && *history) {
        if (std::string(history) == "off")
            p.off = true;
        else
            p.path = history;
        return p;
    }
    std::string base;
    // the base directory rules: a relative value is to be ignored
    if (xdgData && xdgData[0] == '/')
        base = xdgData;
    else if (home && home[0] == '/')
        base = std::string(home) + "/.local/share";
    else {
        p.error = "no place for the history: HOME is not set";
        return p;
    }
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    p.folder = base + "/glytab";
    p.path = p.folder + "/history.sqlite";
    return p;
}

DbResult MakeHistoryFolder(const HistPlace& place)
{
    if (place.folder.empty())
        return {};
    std::error_code ec;
    if (fs::is_directory(place.folder, ec))
        return {};
    fs::path folder(place.folder);
    fs::create_directories(folder.parent_path(), ec);
    // create_directory returns false without an error if the folder appeared meanwhile; its mode
    // is then left alone, as for a folder that already existed.
    if (!ec && fs::create_directory(folder, ec))
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
    if (ec)
        return {SQLITE_CANTOPEN, place.folder + ": " + ec.message()};
    return {};
}

DbResult SchemaVersion(Db& db, int64_t* version)
{
    Stmt st;
    DbResult r = st.Prepare(db, "PRAGMA user_version");
    if (r.ok())
        r = st.Step();
    if (!r.ok())
        return r;
    *version = st.Int(0);
    return {};
}

DbResult HistoryIsEmpty(Db& db, bool* empty)
{
    Stmt st;
    DbResult r = st.Prepare(db, "SELECT NOT EXISTS (SELECT 1 FROM downloads)"
                                " AND NOT EXISTS (SELECT 1 FROM people)");
    if (r.ok())
        r = st.Step();
    if (!r.ok())
        return r;
    *empty = st.Int(0) != 0;
    return {};
}

void RemoveHistoryFiles(const std::string& path)
{
    std::error_code ec;
    for (const char* end : {"", "-wal", "-shm"})
        fs::remove(path + end, ec);
}

// Whether the database holds any table, index or view, and how many of
// the history's own tables.
static DbResult HasObjects(Db& db, bool* any, int64_t* ours)
{
    Stmt st;
    DbResult r = st.Prepare(db, "SELECT count(*), count(CASE WHEN type = 'table' AND name IN"
                                " ('meters', 'downloads', 'records', 'download_records', 'sent')"
                                " THEN 1 END) FROM sqlite_master");
    if (r.ok())
        r = st.Step();
    if (!r.ok())
        return r;
    *any = st.Int(0) > 0;
    *ours = st.Int(1);
    return {};
}

// A new history is made empty for its owner alone before SQLite opens it:
// its -wal and -shm files take the database file's mode.
static DbResult MakeOwnersFile(const std::string& path)
{
    // stdio rather than a stream: glytab has no other use for iostreams,
    // whose first use maps their code in
    std::FILE* f = std::fopen(path.c_str(), "ab");
    if (!f)
        return {SQLITE_CANTOPEN, path + ": the history cannot be made"};
    std::fclose(f);
    std::error_code ec;
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace,
                    ec);
    if (ec)
        return {SQLITE_CANTOPEN, path + ": " + ec.message()};
    return {};
}

DbResult OpenHistory(Db& db, const std::string& path)
{
    std::error_code ec;
    bool exists = fs::exists(path, ec);
    DbResult r;
    if (!exists)
        r = MakeOwnersFile(path);
    if (!r.ok())
        return r;
    // one connection is used by one thread: SQLite's own locking is not needed
    r = db.Open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
    if (!r.ok())
        return r;
    auto refuse = [&db](DbResult why) {
        db.Close();
        return why;
    };
    if (sqlite3_db_readonly(db.Handle(), "main") == 1)
        return refuse({SQLITE_READONLY, path + ": the history is read-only"});
    sqlite3_busy_timeout(db.Handle(), 5000);
    // reading the schema is the first access: a file that is not a
    // database fails here, before anything is written
    bool any = false;
    int64_t version = 0, ours = 0;
    r = HasObjects(db, &any, &ours);
    if (r.ok())
        r = SchemaVersion(db, &version);
    if (!r.ok())
        return refuse(r);
    if (version > HistorySchema)
        return refuse({SQLITE_ERROR, path + ": the history's schema version " +
                                         std::to_string(version) +
                                         " is newer than this program's (" +
                                         std::to_string(int(HistorySchema)) + ")"});
    // a history of any version holds all five of its tables; another
    // database that happens to set user_version is not one
    if ((version == 0 && any) || (version > 0 && ours != 5))
        return refuse({SQLITE_NOTADB, path + ": not a history database"});
    Stmt wal;
    r = wal.Prepare(db, "PRAGMA journal_mode=WAL");
    if (r.ok())
        r = wal.Step();
    if (r.ok() && wal.Text(0) != "wal")
        r = {SQLITE_ERROR, path + ": the history cannot use a write-ahead log"};
    wal.Reset(); // done with it: a statement still running would stop the commits
    // the steps set tables aside and make them again: references are
    // checked once they are done
    if (r.ok())
        r = MigrateHistory(db, version);
    if (r.ok())
        r = db.Exec("PRAGMA foreign_keys=ON");
    if (!r.ok())
        return refuse(r);
    return {};
}
