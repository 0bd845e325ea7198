// glytab-report: a PDF report of a period's readings for the doctor, from
// the history or raw dump files, written to a file or printed.
#include <cstdio>

#include "report/run.h"

int main(int argc, char** argv)
{
    int status = RunReport(argc, argv, stdout, stderr);
    if (fflush(stdout) != 0) {
        fputs("glytab-report: error writing the output\n", stderr);
        return 2;
    }
    return status;
}
