// The dump header test that the dump's readers share.
#include "dump/isdump.h"

#include <cstring>

#include "base/settings.h"
#include "dump/buffer.h"
#include "dump/dumpline.h"
#include "meter/status.h"

bool IsDumpHeader(const char* line)
{
    // ParseDumpHdr and the checksum check write their findings into the
    // buffer, the meter's status and the checksum text: the caller's
    // copies come back unchanged.
    DumpBufRec buffer = DumpBuffer;
    MeterStatusRec status = MeterStatus;
    char detail[sizeof CksumDetail];
    memcpy(detail, CksumDetail, sizeof detail);
    int16_t checking = Settings.checksum;

    bool parses = ParseDumpHdr(line) == 1;
    Settings.checksum = 1;
    bool summed = !parses && VfyLineCksum(line, int(strlen(line)), 0) == 0;

    Settings.checksum = checking;
    memcpy(CksumDetail, detail, sizeof detail);
    MeterStatus = status;
    DumpBuffer = buffer;
    return parses || summed;
}
