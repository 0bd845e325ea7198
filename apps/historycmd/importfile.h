// One dump file's bytes added to the history in one transaction: the lines
// that verified, under the file's name and SHA-256. A file imported before
// (the same bytes) is counted again but adds nothing.
#pragma once
#include <string>
#include <vector>

#include "history/db.h"
#include "historycmd/dumpread.h"

struct FileImport {
    int status = 0;                  // HistDone, HistLeftOut, HistBadInput or HistDbFailed
    std::string why;                 // HistBadInput: why the file was refused
    DbResult result;                 // HistDbFailed: the history's failure
    bool before = false;             // the same bytes were imported before
    int count = 0;                   // the records that verified
    int fresh = 0;                   // readings the history did not hold
    std::vector<DumpReadErr> errors; // the lines left out
};

FileImport ImportBytes(Db& db, const std::string& name, const std::string& bytes,
                       const std::string& pcTime);
