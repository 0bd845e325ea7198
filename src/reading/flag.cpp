/*
 * Translates between flag numbers and their stored names through one table, indexed by number, so
 * its order must follow ReadingFlag.
 */
#include "reading/flag.h"

static const char* const Names[FlagKinds] = {"not-this-person", "control-solution", "test",
                                             "error"};

const char* FlagName(int flag)
{
    return flag >= 0 && flag < FlagKinds ? Names[flag] : "";
}

int FlagFromName(const std::string& name)
{
    for (int i = 0; i < FlagKinds; ++i)
        if (name == Names[i])
            return i;
    return FlagNone;
}
