// A Profile dump rewritten into the meter's current date, time and unit
// formats after the download.
#pragma once
#include "dump/dumpask.h"
#include "dump/dumpline.h"

// 0 when the dump is fine as it is or was rewritten; 1 on failure (the
// caller discards the dump). The meter's formats are read, and the lines
// that cannot be rewritten told, through a (the menus' screens without).
int ReformatDump(const MeterAsk& a);
int ReformatDump();

// Each builds one field of the parsed record into out (at least 16 bytes)
// and returns 0, or gives its message with line (MsgReformat) and returns 1.
int RefmtDate(char* out, const DumpRec& rec, const char* line, const MeterAsk& a = DumpScreenAsk());
int RefmtTime(char* out, const DumpRec& rec, const char* line, const MeterAsk& a = DumpScreenAsk());
int RefmtUnits(char* out, const DumpRec& rec, const char* line,
               const MeterAsk& a = DumpScreenAsk());
