// glytab-history import (being written: it says so and fails).
#include "historycmd/cmds.h"

int CmdImport(Db& db, int argc, char** argv, FILE* out, FILE* err)
{
    fputs("glytab-history: import is not built yet\n", err);
    return HistBadInput;
}
