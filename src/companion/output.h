// A companion's output file, by the name the user gave: see
// platform/outfile.h for what each kind of file gets. Every message names
// the file as the user gave it, never the temporary.
#pragma once
#include <cstdio>
#include <string>

#include "platform/outfile.h"

struct Output {
    OutFile f;
    std::string name; // as given ("-": the standard output)
};

// Opens name for writing (nullptr or "-": the stream standard); byName: the writer writes the file
// OutputFile names (a library that takes a file name). false, with why ("a folder", "Permission
// denied"), when it cannot be written: the caller's message names the file as the user gave it.
bool OutputOpen(Output* o, const char* name, FILE* standard, bool byName, std::string* why);
const char* OutputFile(const Output* o);
// false once a write failed (said at OutputClose).
bool OutputText(Output* o, const std::string& text);
// The output complete. false, with why, when it could not be written (a
// replaced file is then as it was).
bool OutputClose(Output* o, std::string* why);
// Given up: a replaced file stays as it was.
void OutputAbandon(Output* o);
// The reason of an OutOpen or OutCommit result ("a folder", strerror).
std::string OutputReason(int code);
