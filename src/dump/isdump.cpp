// The dump header test that the dump's readers share.
#include "dump/isdump.h"

#include <cstring>

#include "dump/dumpline.h"

bool IsDumpHeader(const char* line, char letter)
{
    DumpHdrRec hdr{};
    if (ReadDumpHdr(line, &hdr) == 1)
        return true;
    char detail[sizeof CksumDetail];
    return CheckLineSum(line, int(strlen(line)), 0, letter, detail) == 0;
}
