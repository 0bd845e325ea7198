// glytab-history export (being written: it says so and fails).
#include "historycmd/cmds.h"

int CmdExport(Db& db, int argc, char** argv, FILE* out, FILE* err)
{
    fputs("glytab-history: export is not built yet\n", err);
    return HistBadInput;
}
