// A raw dump file of readings from the history, in the form glytab writes
// with F of the dump menu and reads back with R.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

// The header line hdr (stored form, with its checksum) with its record
// count made count and its checksum made right for line letter letter;
// the count keeps its place and its form (zero-padded or not). false when
// hdr has no count.
bool DumpHeaderFor(const std::string& hdr, int count, char letter, std::string* out);

// Writes "PROFILE:" for a Profile, the header and the lines (CR LF each)
// to path through the companions' output writer ("-": the stream standard).
// false, with why, when it could not be written (a file there is then as it
// was).
bool WriteDumpFile(const char* path, FILE* standard, bool profile, const std::string& hdr,
                   const std::vector<const std::string*>& lines, std::string* why);
