/*
 * Maps SQLite result codes to short phrases for the user, and finds the name of the open
 * database's file.
 */
#include "history/why.h"

#include <sqlite3.h>

std::string HistoryWhy(const DbResult& r)
{
    // The low byte of an extended code is its primary code: SQLITE_IOERR_READ is 266, and 266 &
    // 0xff is 10, SQLITE_IOERR.
    switch (r.code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return "the history is locked by another program";
    case SQLITE_FULL: return "the disk is full";
    case SQLITE_READONLY: return "the history is read-only";
    case SQLITE_NOTADB: return "not a history database";
    case SQLITE_CORRUPT: return "the history is damaged";
    case SQLITE_CANTOPEN: return "the history cannot be opened";
    case SQLITE_PERM:
    case SQLITE_AUTH: return "no permission to use the history";
    case SQLITE_IOERR: return "the history could not be read or written";
    case SQLITE_NOMEM: return "out of memory";
    }
    return r.message;
}

std::string HistoryFileName(Db& db)
{
    // SQLite gives an empty name for an in-memory or temporary database.
    const char* f = db.Handle() ? sqlite3_db_filename(db.Handle(), "main") : nullptr;
    return f && *f ? f : "the history";
}
