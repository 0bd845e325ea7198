// A Profile dump rewritten into the meter's current date, time and unit
// formats after the download.
#pragma once
#include "dump/dumpline.h"

// 0 when the dump is fine as it is or was rewritten; 1 on failure (the
// caller discards the dump).
int ReformatDump();

// Each builds one field of the parsed record into out (at least 16 bytes)
// and returns 0, or shows its message with line and returns 1.
int RefmtDate(char* out, const DumpRec& rec, const char* line);
int RefmtTime(char* out, const DumpRec& rec, const char* line);
int RefmtUnits(char* out, const DumpRec& rec, const char* line);
