// glytab-history as a function: its command line in, its lines written to
// out and err, its exit status back.
#pragma once
#include <cstdio>

// argv[0] is the program's name. The history is --db FILE when given,
// else where GLYTAB_HISTORY or the XDG data folder puts it. out is flushed
// before the status comes back; a failed write to it gives status 1.
int RunHistory(int argc, char** argv, FILE* out, FILE* err);
