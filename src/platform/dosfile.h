// DOS text files: lines written end in CR LF; lines read may end in CR LF
// or LF and come back ending in LF (as a DOS text-mode read gives them).
#pragma once
#include <cstdarg>
#include <cstdio>

FILE* DosOpen(const char* path, const char* mode);   // "r" or "w"
// Like fgets; a CR before the LF is dropped. Returns buf or nullptr at end.
char* DosGets(char* buf, int size, FILE* f);
// Writes text, each '\n' as CR LF. Returns 0, or -1 on a write error.
int DosPuts(const char* text, FILE* f);
int DosPrintf(FILE* f, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
int DosVPrintf(FILE* f, const char* fmt, va_list ap);
// Writes n raw bytes (control strings); 0 or -1.
int DosWrite(const void* data, int n, FILE* f);
bool DosExists(const char* path);
long DosSize(const char* path);           // -1 when it does not exist
