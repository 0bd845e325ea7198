// DOS text files: lines written end in CR LF; opening for reading without
// blocking; whether a file exists and its size.
#pragma once
#include <cstdarg>
#include <cstdio>

FILE* DosOpen(const char* path, const char* mode); // "r" or "w"
// The reason a path is no file to read or replace: a folder, a FIFO, a
// device. Returned where an errno value would be.
enum { DosNotFile = -1 };
// Opens a regular file for reading without ever blocking in the open (a
// FIFO would wait for a writer). nullptr with *err an errno value or
// DosNotFile.
FILE* DosOpenIn(const char* path, int* err);
// true when path exists and is not a regular file.
bool DosNotAFile(const char* path);
// Writes text, each '\n' as CR LF. Returns 0, or -1 on a write error.
int DosPuts(const char* text, FILE* f);
int DosPrintf(FILE* f, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
int DosVPrintf(FILE* f, const char* fmt, va_list ap);
// Writes n raw bytes (control strings); 0 or -1.
int DosWrite(const void* data, int n, FILE* f);
bool DosExists(const char* path);
long DosSize(const char* path); // -1 when it does not exist
