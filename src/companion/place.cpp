/*
 * Settles the history's path in one call: the option wins outright, otherwise the environment
 * decides and the folder is made before the path is handed back.
 */
#include "companion/place.h"

#include <cstdlib>

#include "companion/exits.h"
#include "history/open.h"
#include "platform/home.h"

int HistoryFile(const char* dbOption, std::string* path, std::string* why)
{
    // A file given by option is taken as it stands: no folder is made for it, and GLYTAB_HISTORY
    // is not looked at, even when off.
    if (dbOption) {
        *path = dbOption;
        return CompDone;
    }
    // with HOME unset the account's own home folder stands in
    std::string home = HomeFolder(getenv("HOME"));
    HistPlace place = HistoryPlace(getenv("GLYTAB_HISTORY"), getenv("XDG_DATA_HOME"),
                                   home.empty() ? nullptr : home.c_str());
    if (place.off) {
        *why = "GLYTAB_HISTORY is off; give the history with --db FILE";
        return CompBadInput;
    }
    if (place.path.empty()) {
        *why = place.error;
        return CompDbFailed;
    }
    DbResult r = MakeHistoryFolder(place);
    if (!r.ok()) {
        *why = r.message;
        return CompDbFailed;
    }
    *path = place.path;
    return CompDone;
}
