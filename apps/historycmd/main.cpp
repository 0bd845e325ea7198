// glytab-history: the history of every reading, imported from dump files,
// listed, checked, exported and written back to dump files.
#include <cstdio>

#include "historycmd/run.h"

int main(int argc, char** argv)
{
    int status = RunHistory(argc, argv, stdout, stderr);
    if (fflush(stdout) != 0) {
        fputs("glytab-history: error writing the output\n", stderr);
        return 2;
    }
    return status;
}
