// glytab-report as a function: its command line in, its messages written to
// out and err, its exit status back (CompDone, CompBadInput, CompDbFailed
// of companion/exits.h, RepPrintFailed of report/input.h).
#pragma once
#include <cstdio>
#include <string>

#include "report/report.h"

// argv[0] is the program's name. The readings come from --from files, else
// the history (--db FILE, else where GLYTAB_HISTORY or the XDG data folder
// puts it).
int RunReport(int argc, char** argv, FILE* out, FILE* err);

// RunReport up to the drawing: the report's data from the command line.
// CompDone with *data filled, *pdf the -o file ("" for --print) and
// *printer the --printer (nullptr: the default); else the status, said on
// err. *help true when --help or --version was answered on out.
int PrepareReport(int argc, char** argv, FILE* out, FILE* err, ReportData* data, std::string* pdf,
                  const char** printer, bool* help);
