// Output files that appear only when complete: writes go to a temporary
// file in the target's folder, which replaces the target at SafeCommit if
// every write and the close succeeded. SafeAbandon removes the temporary
// and leaves the target as it was.
#pragma once
#include <cstdio>

enum { SafePathMax = 4096 };

struct SafeFile {
    FILE* fp; // nullptr: the slot is empty
    char target[SafePathMax];
    char temp[SafePathMax];
    int err;  // first write error seen (errno), 0 if none
    int slot; // its entry among the open temporaries while open, -1 if none
};

// Creates the temporary for target. 0, or an errno value (nothing open);
// DosNotFile when target exists and is not a regular file.
int SafeOpen(SafeFile* sf, const char* target);
bool SafeIsOpen(const SafeFile* sf);
// Writing: DOS text lines (CR LF); each 0 or -1, the error kept in err.
int SafePuts(SafeFile* sf, const char* text);
int SafePrintf(SafeFile* sf, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
int SafeWrite(SafeFile* sf, const void* data, int n);
// Flushes, syncs and closes the temporary and renames it over the target.
// 0, or the errno of the first failure (the temporary is then removed and
// the target untouched). The slot is empty afterwards either way.
int SafeCommit(SafeFile* sf);
// Closes and removes the temporary; the slot becomes empty. Harmless on an
// empty slot.
void SafeAbandon(SafeFile* sf);
// Removes every temporary still open, with async-signal-safe calls only:
// the crash handler's, so a fatal signal leaves no temporary behind.
void SafeRemoveTemps();
