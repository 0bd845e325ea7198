// glytab-history downloads (being written: it says so and fails).
#include "historycmd/cmds.h"

int CmdDownloads(Db& db, int argc, char** argv, FILE* out, FILE* err)
{
    fputs("glytab-history: downloads is not built yet\n", err);
    return HistBadInput;
}
