// The command-line options and the usage text.
#pragma once
#include <cstdio>

// Applies the options on top of the configuration. Returns only when there
// was no error and -h was not given; otherwise writes the usage text and
// ends the program (status 1 after an error, 0 for -h alone).
void ProcOpts(int argc, char** argv, int cfFailed);
void Usage(); // on stderr
void UsageTo(FILE* f);
// --help (the usage text on stdout) and --version ("glytab VERSION"), found
// where an option may stand, before the configuration is read: the text,
// then the end with status 0 (1 when stdout would not take it). Returns
// when neither is given.
void ProcLongOpts(int argc, char** argv);

// The single-letter option scanner. Returns the next option letter, '?'
// after writing its message, or -1 when the options are finished. A letter
// followed by ':' in opts takes an argument, left in OptArg.
int GetOpt(int argc, char** argv, const char* opts);
extern int OptInd;         // the next argument (starts at 1)
extern int OptPos;         // position in it (starts at 1, after the '-')
extern const char* OptArg; // the last option's argument, or nullptr
extern int OptErr;         // 1: write error messages
void GetOptReset();        // back to the start for a new scan
