// The export program as a function: the command line in, the texts for
// standard output and standard error and the exit status out.
#pragma once
#include <string>

#include "companion/exits.h"

enum { ExitDone = CompDone, ExitLeftOut = CompLeftOut, ExitFailed = CompBadInput };

// Runs glytab-export with its arguments (argv[0] the program's name).
// Returns 0 when every record was written (or --help, --version answered
// in *out), 1 when a line was left out or the record count is wrong (each
// said in *err), 2 for a usage error, a file that cannot be read, is no
// dump file or has no header (*out then empty), or an output that cannot
// be written. With -o or --xlsx the output goes to that file, *out empty.
int RunExport(int argc, char** argv, std::string* out, std::string* err);
