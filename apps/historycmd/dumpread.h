// A raw dump file's bytes read for the history: the header found (after a
// title, a meter line or any other text before it), the record lines that
// verified, in the form glytab stores them, and the lines left out.
#pragma once
#include <string>
#include <vector>

struct DumpReadErr {
    int line; // from 1; 0: the file as a whole
    std::string what;
};

struct DumpRead {
    bool ok = false; // a header was found and verified
    std::string why; // when not ok
    int headerLine = 0;
    std::string header;             // stored form: begins with a blank
    std::vector<std::string> lines; // stored form, each verified
    bool profile = false;           // a Profile's dump (line letter I)
    std::vector<DumpReadErr> errors;
};

// Line ends are LF or CR LF. The header is the first line that the dump
// parser takes for one; a line as the meter sent it (its line letter in
// front) is taken too, and then the dump ends at the first line without
// that letter. A record is kept when its checksum is right, it parses,
// and its date and time are real ones (when the header gives the date
// order). Blank lines after the header are not records.
DumpRead ReadDumpBytes(const std::string& bytes);
