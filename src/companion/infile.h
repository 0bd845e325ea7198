// A companion's input files (dump files, the secret file), read whole and
// bounded by platform/inread.h: a regular file of at most max bytes, or the
// standard input up to the same limit. Every refusal comes back as a
// reason for the caller's message, which names the file as the user gave
// it.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "platform/inread.h"

// The limit every companion gives: 1 MiB, fifty times a full dump.
enum : size_t { InputMax = InFileMax };

// The file name whole (taken as a name: "-" too). false, with why ("can't
// open: No such file or directory", "a folder, not a file", "a FIFO, not a
// regular file", "larger than 1 MiB", "read error: ..."), when it is not
// read. mode, when not nullptr: the file's permission bits.
bool ReadInputFile(const char* name, size_t max, std::string* bytes, std::string* why,
                   unsigned* mode = nullptr);
// The standard input whole, at most max bytes.
bool ReadInputStdin(size_t max, std::string* bytes, std::string* why);
// The lines of name ("-": the standard input), each without its LF or CR
// LF, as InputLines splits them.
bool ReadInputLines(const char* name, size_t max, std::vector<std::string>* lines,
                    std::string* why);
// bytes as text lines: split at each LF, a CR before it dropped; a last
// line without an LF is a line too.
std::vector<std::string> InputLines(const std::string& bytes);
// "1 MiB", "64 KiB", "100 bytes": a limit as a message gives it.
std::string InputSizeText(size_t n);
