// Whether a file holds a dump at all: the line where a raw dump file keeps
// its header, judged by the dump parser's own rules, so that a file of
// another kind (a CSV list, a picture) is told apart from a dump whose
// header was damaged.
#pragma once

// true when the header parser accepts the line, or when the line ends
// with its own header checksum for a dump of line letter letter (a
// meter's line whose fields went wrong), whatever the checksum setting.
// Changes nothing but its own records.
bool IsDumpHeader(const char* line, char letter);
