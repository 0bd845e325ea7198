// Where the report's readings came from: the history's downloads and
// imports of the report's meters, or the --from dump files themselves,
// each with its counts, its checksums checked again and its SHA-256.
#pragma once
#include <string>
#include <vector>

#include "report/report.h"

// The downloads and imports of the meters of data (only meter's when not
// nullptr) of the history at path into data->provenance. false, with why,
// when the history could not be read.
bool ProvenanceOfHistory(const std::string& path, ReportData* data, std::string* why);

// The dump files as read (a file given twice is listed twice); "-" (the
// standard input, read already) is listed by name only. Files of other
// meters than meter (when not nullptr) are left out.
void ProvenanceOfFiles(const std::vector<const char*>& files, const char* meter, int order,
                       ReportData* data);

// An origin from a dump file's text: its header, record lines and digest.
RepOrigin OriginOfDump(const std::string& name, const std::string& bytes, int order);

// The largest clock offset, by size, of the origins whose clock was read;
// false when none was.
bool LargestDrift(const RepProvenance& p, int64_t* offset);

// "+1 h 02 min 05 s", "-45 s", "0 s".
std::string RepOffsetText(int64_t seconds);
