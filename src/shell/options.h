// The command-line options and the usage text.
#pragma once

// Applies the options on top of the configuration. Returns only when there
// was no error and -h was not given; otherwise writes the usage text and
// ends the program (status 1 after an error, 0 for -h alone).
void ProcOpts(int argc, char** argv, int cfFailed);
void Usage();
