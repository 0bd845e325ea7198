// Where a companion's output goes, by the kind of file the user named: a
// regular file (or one not there yet) is replaced through a temporary in
// its folder that keeps its mode, a symbolic link is followed and its
// target replaced, a FIFO, a terminal or another character device (such as
// /dev/null) is written directly, "-" is the standard output, and anything
// else (a folder, a socket, a block device) is refused.
#pragma once
#include <cstddef>
#include <cstdio>

#include "platform/safefile.h"

// Refusals, returned where an errno value would be.
enum { OutIsFolder = -2, OutIsSocket = -3, OutIsBlockDevice = -4, OutIsOther = -5 };
// The refusal's reason ("a folder"); nullptr for an errno value.
const char* OutRefusalText(int code);

enum OutKind { OutNone, OutReplace, OutDirect, OutStdout };

struct OutFile {
    int kind = OutNone;
    SafeFile safe{};    // OutReplace: the temporary
    FILE* fp = nullptr; // where the bytes go
    // byName with a direct destination: a temporary of TMPDIR that the
    // writer writes by its name, copied to the destination at OutCommit
    char spool[SafePathMax] = {};
    int err = 0; // the first write error (errno)
};

// Opens path ("-": the standard output) for writing. byName: the writer
// writes a file by its name (OutName), in which it may seek. 0, an errno
// value or a refusal; nothing is left open then.
int OutOpen(OutFile* f, const char* path, bool byName);
// The same for a stream already open (the standard output), left open.
int OutOpenStream(OutFile* f, FILE* fp, bool byName);
// The file a byName writer writes.
const char* OutName(const OutFile* f);
// Bytes for the destination (not with byName); 0 or -1, the error kept.
int OutWrite(OutFile* f, const void* data, size_t n);
// Everything written: the temporary renamed over the file, or the spool
// copied and the stream flushed. 0, or the errno of the first failure (a
// replaced file is then as it was).
int OutCommit(OutFile* f);
// Gives up: the temporary removed, the file as it was. Harmless when
// nothing is open.
void OutAbandon(OutFile* f);
