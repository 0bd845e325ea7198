// The character graph file for printers: control strings, pages with
// their headers, and one bar line per selected record.
#pragma once
#include <string>

#include "platform/safefile.h"

// The graph file, open from the graph menu's key F until DrawGraph closes
// it; written to a temporary file that replaces the target when complete.
extern SafeFile GraphOut;

// Opens GraphOut for name, its closer (AbandonGraphFile) held for the
// exit. 0, or the error.
int OpenGraphFile(const char* name);
// The exit's closer: a graph file still open is abandoned, so the old file
// stays.
void AbandonGraphFile();

// The file line of a record: its row text with the bar part written over
// the columns L - 2 to the last column (P as RecordRow gave it).
std::string BarLine(const std::string& row, int P);

// Writes the pages of the graph that DrawGraph selected to GraphOut and
// closes it; a write error is shown naming the file, and the file is then
// left as it was before.
void WriteGraphFile();
// Closes GraphOut as it stands, showing a write error naming the file.
void CloseGraphFile();
// A graph given up for bad dump lines has no pages: an existing file is
// left as it was rather than emptied; where there was none, the empty
// file is made.
void DropGraphFile();
