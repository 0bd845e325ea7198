// The history's tables, and the steps that bring a database from one
// schema version to the next.
#pragma once
#include "history/db.h"

#include <cstdint>

// Runs the steps from version from up to to (HistorySchema unless a test
// wants an older history), each in a transaction of its own that also
// sets user_version. Foreign keys must be
// off (they are switched on after): a step sets tables aside and makes
// them again.
DbResult MigrateHistory(Db& db, int64_t from, int64_t to = -1);
