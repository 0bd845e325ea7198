// glytab-history meters (being written: it says so and fails).
#include "historycmd/cmds.h"

int CmdMeters(Db& db, int argc, char** argv, FILE* out, FILE* err)
{
    fputs("glytab-history: meters is not built yet\n", err);
    return HistBadInput;
}
