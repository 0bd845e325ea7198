// A raw dump file's readings, read as the program's dump menu reads the
// file (title and meter lines, the header, then record lines): each record
// line's checksum checked and the line converted with ReadingFromLine.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "reading/reading.h"

struct DumpErr {
    int line; // from 1; 0: the file as a whole
    std::string what;
};

struct DumpReadings {
    bool profile = false;          // "PROFILE:" line: a Profile's dump
    std::string serial;            // header field 1, blanks trimmed
    std::string header;            // the header line
    std::vector<Reading> readings; // in the file's order (newest first)
    std::vector<int> lineNo;       // each reading's line, from 1
    std::vector<DumpErr> errors;   // each line left out, and a wrong count
};

enum { LoadOk = 0, LoadPartial = 1, LoadFailed = 2 };

// The lines of a file (each without its line end). order: OrderMDY or
// OrderDMY over the header's, else OrderNone. count: whether a record count
// other than the header's is an error. LoadFailed, with why, when there is
// no header ("no dump header line"), the file is no dump ("not a dump
// file"), the header is bad or gives no date order; LoadPartial when a line
// was left out or the count is wrong.
int ReadDumpLines(const std::vector<std::string>& lines, int order, bool count, DumpReadings* out,
                  std::string* why);
// ReadDumpLines of the stream in, the count checked; LoadFailed ("larger
// than 1 MiB") past InFileMax bytes.
int ReadDumpFile(FILE* in, int order, DumpReadings* out, std::string* why);

// One line of a text file without its LF or CR LF; false at the end of the
// file.
bool ReadTextLine(FILE* in, std::string* line);
