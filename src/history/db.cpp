#include "history/db.h"

#include <sqlite3.h>
#include <utility>

bool DbResult::ok() const { return code == SQLITE_OK || code == SQLITE_ROW || code == SQLITE_DONE; }

static DbResult Failed(sqlite3* db, int code)
{
    if (code == SQLITE_OK || code == SQLITE_ROW || code == SQLITE_DONE)
        return {code, ""};
    const char* msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    return {code, msg ? msg : sqlite3_errstr(code)};
}

Db::~Db() { Close(); }

Db::Db(Db&& o) noexcept : db_(std::exchange(o.db_, nullptr)) {}

Db& Db::operator=(Db&& o) noexcept
{
    if (this != &o) {
        Close();
        db_ = std::exchange(o.db_, nullptr);
    }
    return *this;
}

// SQLite's memory as the history needs it: no page cache set aside ahead
// for each connection (pages come one at a time as they are read), and a
// small lookaside. A download adds a few hundred rows; the defaults cost
// glytab more memory than the whole download. Taken only before SQLite's
// first use: a later call is refused and changes nothing.
static bool ConfigureSqlite()
{
    sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
    sqlite3_config(SQLITE_CONFIG_LOOKASIDE, 128, 64);
    return true;
}

DbResult Db::Open(const std::string& path, int flags)
{
    static const bool configured = ConfigureSqlite();
    (void)configured;
    Close();
    int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        DbResult r = Failed(db_, rc);
        Close();
        return r;
    }
    sqlite3_extended_result_codes(db_, 1);
    return {};
}

void Db::Close()
{
    // With statements still unfinalized, this call defers the real close until the last of them is
    // gone.
    if (db_)
        sqlite3_close_v2(db_);
    db_ = nullptr;
}

DbResult Db::Exec(const char* sql)
{
    if (!db_)
        return {SQLITE_MISUSE, "no database open"};
    return Failed(db_, sqlite3_exec(db_, sql, nullptr, nullptr, nullptr));
}

DbResult Db::Error() const
{
    if (!db_)
        return {SQLITE_MISUSE, "no database open"};
    return Failed(db_, sqlite3_extended_errcode(db_));
}

int64_t Db::LastRowId() const { return db_ ? sqlite3_last_insert_rowid(db_) : 0; }

int Db::Changes() const { return db_ ? sqlite3_changes(db_) : 0; }

Stmt::~Stmt()
{
    if (st_)
        sqlite3_finalize(st_);
}

DbResult Stmt::Prepare(Db& db, const char* sql)
{
    if (st_)
        sqlite3_finalize(st_);
    // Cleared so that a failed prepare leaves no stale pointer for the destructor to finalize
    // twice.
    st_ = nullptr;
    db_ = db.Handle();
    if (!db_)
        return {SQLITE_MISUSE, "no database open"};
    return Failed(db_, sqlite3_prepare_v2(db_, sql, -1, &st_, nullptr));
}

DbResult Stmt::Result(int code) const { return Failed(db_, code); }

DbResult Stmt::Bind(int i, int64_t v) { return Result(sqlite3_bind_int64(st_, i, v)); }

DbResult Stmt::Bind(int i, const std::string& v)
{
    // SQLite takes its own copy, so a temporary string may be passed.
    return Result(sqlite3_bind_text(st_, i, v.data(), int(v.size()), SQLITE_TRANSIENT));
}

DbResult Stmt::Bind(int i, double v) { return Result(sqlite3_bind_double(st_, i, v)); }

DbResult Stmt::BindNull(int i) { return Result(sqlite3_bind_null(st_, i)); }

DbResult Stmt::Step()
{
    if (!st_)
        return {SQLITE_MISUSE, "no statement prepared"};
    return Result(sqlite3_step(st_));
}

DbResult Stmt::Reset()
{
    sqlite3_reset(st_); // its code repeats the last step's error, already seen
    return {};
}

bool Stmt::IsNull(int col) const { return sqlite3_column_type(st_, col) == SQLITE_NULL; }

int64_t Stmt::Int(int col) const { return sqlite3_column_int64(st_, col); }

double Stmt::Real(int col) const { return sqlite3_column_double(st_, col); }

std::string Stmt::Text(int col) const
{
    const unsigned char* t = sqlite3_column_text(st_, col);
    // The byte count keeps text with embedded zero bytes whole; a NULL column gives an empty
    // string.
    return t ? std::string(reinterpret_cast<const char*>(t), size_t(sqlite3_column_bytes(st_, col)))
             : std::string();
}

Txn::~Txn()
{
    if (open_)
        db_.Exec("ROLLBACK");
}

DbResult Txn::Begin()
{
    DbResult r = db_.Exec("BEGIN IMMEDIATE");
    open_ = r.ok();
    return r;
}

DbResult Txn::Commit()
{
    DbResult r = db_.Exec("COMMIT");
    // A failed commit, such as on a busy database, leaves open_ set so that the destructor still
    // rolls back.
    if (r.ok())
        open_ = false;
    return r;
}
