// A raw dump file's readings as the report takes them: the title, meter and
// header lines, then each record line's checksum checked and the line
// converted with ReadingFromLine.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "reading/reading.h"

struct RepDumpErr {
    int line; // from 1; 0: the file as a whole
    std::string what;
};

struct RepDump {
    std::string title; // the first "TTL:" line's title, "" when none
    bool profile = false;
    std::string serial;             // header field 1, blanks trimmed
    std::string units;              // the header's units field
    std::vector<Reading> readings;  // in the file's order, serial and profile set
    std::vector<RepDumpErr> errors; // each line left out, and a wrong count
};

// Reads the file's lines (each without its LF or CR LF) into dump. false,
// with why, when the file is no dump file or its header is bad or gives
// no date order; lines left out are said in dump->errors.
bool RepReadDump(const std::vector<std::string>& lines, RepDump* dump, std::string* why);

// The lines of a text file to its end, each without its LF or CR LF.
void RepReadLines(FILE* in, std::vector<std::string>* lines);
