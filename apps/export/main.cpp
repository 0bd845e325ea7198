// glytab-export: a raw dump file as CSV for spreadsheets or JSON for
// Nightscout. The output is written only once the whole file is read, and a
// failed write makes the status 2.
#include <cstdio>
#include <string>

#include "export/run.h"

int main(int argc, char** argv)
{
    std::string out, err;
    int status = RunExport(argc, argv, &out, &err);
    fwrite(err.data(), 1, err.size(), stderr);
    if (fwrite(out.data(), 1, out.size(), stdout) != out.size() || fflush(stdout) != 0) {
        fprintf(stderr, "glytab-export: error writing the output\n");
        return ExitFailed;
    }
    return status;
}
