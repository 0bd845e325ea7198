// The history's database: a connection, its prepared statements and a
// transaction guard over SQLite's C API. Every failure comes back as a
// DbResult (SQLite's code and its message); nothing here throws or exits.
#pragma once
#include <cstdint>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

struct DbResult {
    int code = 0; // SQLITE_OK, SQLITE_ROW, SQLITE_DONE or an error code
    std::string message;
    bool ok() const;
};

// Owns one connection; closed with the object.
class Db {
  public:
    Db() = default;
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;
    Db(Db&& o) noexcept;
    Db& operator=(Db&& o) noexcept;

    // flags are sqlite3_open_v2's
    DbResult Open(const std::string& path, int flags);
    void Close();
    // Runs SQL text of the program's own (never outside input), with no
    // parameters and no rows wanted.
    DbResult Exec(const char* sql);
    DbResult Error() const; // the connection's last error
    int64_t LastRowId() const;
    int Changes() const; // rows the last statement inserted, changed or deleted
    sqlite3* Handle() const { return db_; }

  private:
    sqlite3* db_ = nullptr;
};

// Owns one prepared statement; parameters are bound by index from 1,
// columns read by index from 0.
class Stmt {
  public:
    Stmt() = default;
    ~Stmt();
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    DbResult Prepare(Db& db, const char* sql);
    DbResult Bind(int i, int64_t v);
    DbResult Bind(int i, const std::string& v);
    DbResult Bind(int i, double v);
    DbResult BindNull(int i);
    // SQLITE_ROW while rows come, SQLITE_DONE at the end, else the error
    DbResult Step();
    DbResult Reset(); // for another run; the bindings stay
    bool IsNull(int col) const;
    int64_t Int(int col) const;
    double Real(int col) const;
    std::string Text(int col) const;

  private:
    DbResult Result(int code) const;
    sqlite3_stmt* st_ = nullptr;
    sqlite3* db_ = nullptr;
};

// BEGIN IMMEDIATE on Begin; rolled back when it goes out of scope without
// Commit.
class Txn {
  public:
    explicit Txn(Db& db) : db_(db) {}
    ~Txn();
    Txn(const Txn&) = delete;
    Txn& operator=(const Txn&) = delete;
    DbResult Begin();
    DbResult Commit();

  private:
    Db& db_;
    bool open_ = false;
};
