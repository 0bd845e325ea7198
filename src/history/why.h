// Why the history could not be used, in plain words, from a failure's
// SQLite code: for messages that name the file and then the reason.
#pragma once
#include "history/db.h"

#include <string>

// "the history is locked by another program", "the disk is full", ...;
// the failure's own message when its code has no plainer words.
std::string HistoryWhy(const DbResult& r);

// The file an open history lives in, for naming it in a message.
std::string HistoryFileName(Db& db);
