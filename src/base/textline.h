// Text files read a line at a time in pieces of bounded length: a line
// ends at LF or CR LF, and one longer than a piece goes on in the next.
#pragma once
#include <cstdio>

struct TextIn {
    FILE* f;
    int back[2]; // read ahead and put back, last first
    int nback;
};

// Reading f from where it stands.
TextIn TextInOf(FILE* f);

// The next piece into buf (room for max characters and the terminator):
// the rest of the line without its LF or CR LF, or its next max
// characters. A CR that does not end the line is text; a line end right
// after a full piece ends that piece's line. The length (NULs counted), or
// -1 at the end of the file.
int ReadPiece(TextIn* in, char* buf, int max);
