// The download of the meter's memory into the empty DumpBuffer.
#pragma once
#include "meter/ask.h"

// The download as an operation: the meter's questions and the dump's
// messages (MsgDumpCmdFailed, MsgBadHeader, MsgLength, MsgChecksum,
// MsgLineRefused, and the Profile reformatting's) asked through a. OpOk
// with the dump in the buffer, DumpBuffer.Incomplete and .Verified saying
// what it is; otherwise the buffer is empty.
OpResult DownloadDump(const MeterAsk& a);

// The dump menu's download, on its screens. Leaves the buffer empty after
// every failure or abort.
void GetDump();
