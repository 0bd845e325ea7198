// The file helpers the dump menu and the graph menu share: the name check,
// the overwrite question and the messages about opening and writing.
#pragma once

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
