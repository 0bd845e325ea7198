// The dump's files: raw and QuattroPro output and raw input.
#pragma once
#include <cstdio>
#include "platform/safefile.h"

// The dump's open-file slots. Output files are written to a temporary file
// that replaces the target only when complete (SafeCommit); CloseDumpFiles
// abandons whatever is still open, so a failed run leaves the old file.
extern SafeFile DumpOut; // opened by key F of the dump menu
extern FILE* DumpIn;     // opened by key R of the dump menu

// Writes the DumpBuffer to DumpOut in the form of the dump setting and
// closes it. A write error is shown naming the file; the old file stays.
void WriteDump();
// Reads DumpIn into the empty DumpBuffer, then CloseDumpFiles.
void ReadDump();
// Closes what is open; output files not yet complete are abandoned.
void CloseDumpFiles();

void TrimBlanks(char* text);
