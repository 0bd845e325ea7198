// The export program as a function: the command line in, the texts for
// standard output and standard error and the exit status out.
#pragma once
#include <string>

enum { ExitDone = 0, ExitLeftOut = 1, ExitFailed = 2 };

// Runs glytab-export with its arguments (argv[0] the program's name).
// Returns 0 when every record was written (or --help, --version answered
// in *out), 1 when a line was left out or the record count is wrong (each
// said in *err), 2 for a usage error or a file that cannot be read, is no
// dump file or has no header (*out then empty).
int RunExport(int argc, char** argv, std::string* out, std::string* err);
