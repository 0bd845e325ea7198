// The destinations the history holds marks for: every address upload has
// had an acknowledgement from.
#pragma once
#include "history/db.h"

#include <string>
#include <vector>

// Their addresses, each once, in order.
DbResult SentUrls(Db& db, std::vector<std::string>* urls);
