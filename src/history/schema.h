// The history's tables, and the steps that bring a database from one
// schema version to the next.
#pragma once
#include "history/db.h"

#include <cstdint>

// Runs the steps from version from up to HistorySchema, each in a
// transaction of its own that also sets user_version.
DbResult MigrateHistory(Db& db, int64_t from);
