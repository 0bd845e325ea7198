// The dump's files: raw and QuattroPro output, raw input, and the file
// helpers the dump menu and the graph menu share.
#pragma once
#include <cstdio>
#include "platform/safefile.h"

// The open-file slots. Output files are written to a temporary file that
// replaces the target only when complete (SafeCommit); CloseDumpFiles
// abandons whatever is still open, so a failed run leaves the old file.
extern SafeFile DumpOut;     // opened by key F of the dump menu
extern SafeFile GraphOut;    // opened by the graph menu
extern FILE* DumpIn;         // opened by key R of the dump menu

// Writes the DumpBuffer to DumpOut in the form of the dump setting and
// closes it. A write error is shown naming the file; the old file stays.
void WriteDump();
// Reads DumpIn into the empty DumpBuffer, then CloseDumpFiles.
void ReadDump();
// Closes what is open; output files not yet complete are abandoned.
void CloseDumpFiles();

// 0 when name is acceptable; 1 after the message saying why not.
int ChkFName(const char* name);
// The rule ChkFName would show, or nullptr when the name passes.
const char* FNameRule(const char* name);
bool AskOverwrite(const char* name, long size);
// "Can't open NAME" and, on the next message row, why: err is an errno
// value or DosNotFile.
void ShowCantOpen(const char* name, int err);
// Before an output file is opened: a folder or other non-file is refused
// by name; an existing file is offered for overwriting. true to go on.
bool MayWriteTo(const char* name);
// Shows that writing a file failed: the name and the host's reason.
void ShowWriteErr(const char* name, int err);
void TrimBlanks(char* text);
