// Input files read whole and bounded: a named file is opened without
// waiting (a FIFO with no writer does not hang the open), taken only when
// it is a regular file, and read only up to a limit, so that /dev/zero, a
// FIFO or a huge file is refused instead of filling memory.
#pragma once
#include <cstddef>
#include <string>

// The most a companion reads of one input file: a dump is about 20 kB.
enum : size_t { InFileMax = size_t(1) << 20 };

// Refusals, returned where an errno value would be.
enum {
    InIsFolder = -2,
    InIsFifo = -3,
    InIsDevice = -4,
    InIsBlockDevice = -5,
    InIsSocket = -6,
    InIsOther = -7,
    InTooLarge = -8,
};
// The refusal's reason ("a folder, not a file"); nullptr for an errno value.
const char* InRefusalText(int code);

struct InFacts {
    bool opened = false; // false: the error came from the open
    unsigned mode = 0;   // the file's permission bits
};

// The file path whole into bytes: a regular file of at most max bytes. 0,
// an errno value or a refusal (bytes then empty). facts may be nullptr.
int InReadFile(const char* path, size_t max, std::string* bytes, InFacts* facts);
// The standard input whole, whatever it is (a pipe, a file), at most max
// bytes: more is InTooLarge.
int InReadStdin(size_t max, std::string* bytes);
