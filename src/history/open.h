// Where the history lives and how it is opened: the file from the
// environment, the checks made before anything is written, the connection's
// settings and the schema brought up to date one version at a time.
#pragma once
#include "history/db.h"

#include <string>

// The schema version this program writes.
enum { HistorySchema = 4 };

struct HistPlace {
    bool off = false;   // GLYTAB_HISTORY=off: no archiving
    std::string path;   // the database file; empty with error set when none
    std::string folder; // the folder to make (mode 700), empty when the file was given
    std::string error;
};

// From the values of GLYTAB_HISTORY, XDG_DATA_HOME and HOME (nullptr when
// unset).
HistPlace HistoryPlace(const char* history, const char* xdgData, const char* home);

// Makes place.folder (and those above it) when missing, the last one with
// mode 700.
DbResult MakeHistoryFolder(const HistPlace& place);

// Opens the history at path, made when the file does not exist. A file
// that is not a database, a database that is not a history, a read-only
// file or a schema newer than HistorySchema is refused before anything is
// written to it.
DbResult OpenHistory(Db& db, const std::string& path);

// Whether an open history holds no download yet.
DbResult HistoryIsEmpty(Db& db, bool* empty);

// Removes a history this program made and could not fill: the file and
// its -wal and -shm files.
void RemoveHistoryFiles(const std::string& path);

// PRAGMA user_version of an open database.
DbResult SchemaVersion(Db& db, int64_t* version);
