// The download of the meter's memory into the empty DumpBuffer.
#pragma once

// Leaves the buffer empty after every failure or abort.
void GetDump();

// Set by GetDump when the download ended with the length message (ESC or
// a lost line while a record was awaited, or a count that differs): the
// records are kept, but they are not the whole dump.
extern bool DumpIncomplete;

// Set by GetDump when the whole dump came and every line's checksum is
// right, whether or not the checksum setting asked for the check: only
// such a dump goes into the history. A mismatch the user passed over
// leaves it false.
extern bool DumpVerified;
