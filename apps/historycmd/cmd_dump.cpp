// glytab-history dump (being written: it says so and fails).
#include "historycmd/cmds.h"

int CmdDump(Db& db, int argc, char** argv, FILE* out, FILE* err)
{
    fputs("glytab-history: dump is not built yet\n", err);
    return HistBadInput;
}
