#include "history/flags.h"

// Interface only so far: every call says it is not there yet.
static DbResult NotYet() { return {1, "flags are not kept by this history yet"}; }

DbResult AddFlag(Db&, const HistFlag&, int64_t*, std::string*) { return NotYet(); }
DbResult ListFlags(Db&, int64_t, std::vector<HistFlag>*) { return NotYet(); }
DbResult RemoveFlag(Db&, int64_t, bool*) { return NotYet(); }
