// glytab-history check (being written: it says so and fails).
#include "historycmd/cmds.h"

int CmdCheck(Db& db, int argc, char** argv, FILE* out, FILE* err)
{
    fputs("glytab-history: check is not built yet\n", err);
    return HistBadInput;
}
