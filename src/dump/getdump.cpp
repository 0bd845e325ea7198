// The download: wait for the meter, send the dump command, read the header
// and the records, then check the count and the checksums and reformat a
// Profile dump; what it found stays with the buffer.
#include "dump/getdump.h"

#include <cstring>
#include <string>

#include "base/settings.h"
#include "dump/buffer.h"
#include "dump/dumpask.h"
#include "dump/dumpline.h"
#include "dump/dumpmsg.h"
#include "dump/files.h"
#include "dump/reformat.h"
#include "meter/exchange.h"

// For every stop after the header line has been offered to the buffer: lines may be stored by
// then, and the caller is promised an empty buffer.
static OpResult Discard()
{
    CloseDumpFiles();
    EraseDump();
    return OpStopped;
}

static void Step(const MeterAsk& a, MeterStep s, int n = 0)
{
    if (a.step)
        a.step(a.ctx, s, n);
}

OpResult DownloadDump(const MeterAsk& a)
{
    DumpBuffer.Incomplete = false;
    DumpBuffer.Verified = false;
    // One turn per try. Answering true to the failure message waits for the meter and sends the
    // command again; no line has been stored yet, so stopping here needs no EraseDump.
    for (;;) {
        Step(a, StepDumpBegin);
        if (!a.ready(a.ctx, 0)) {
            CloseDumpFiles();
            return OpStopped;
        }
        DumpBuffer.DumpMeter = Settings.meter;
        SetDumpCmd(Settings.meter == MeterProfile ? "DMI" : "DMP");
        Step(a, StepDumpStart);
        if (AskSendCmd(a, DumpBuffer.DumpCmd, DumpBuffer.LineLetter))
            break;
        if (!a.say(a.ctx, {MsgDumpCmdFailed, FailText(MsgDumpCmdFailed), nullptr, 0})) {
            CloseDumpFiles();
            return OpStopped;
        }
    }

    Step(a, StepDumpAcked);
    AskRdLine(a, ReplyBuf, ReplySize);
    if (AskAddDumpLine(a, ReplyBuf))
        return Discard();
    if (!ParseDumpHdr(ReplyBuf)) {
        // without a count nothing tells whether every record came
        DumpBuffer.Incomplete = true;
        if (!a.say(a.ctx, {MsgBadHeader, "Bad dump header line:", ReplyBuf, 0}))
            return Discard();
    }
    Step(a, StepDumpHeader);

    for (;;) {
        if (a.stop(a.ctx))
            return Discard();
        AskRdLine(a, ReplyBuf, ReplySize);
        // The first line without the dump's letter ends the records, whatever it holds; the count
        // check below tells whether the end came too early.
        if (ReplyBuf[0] != DumpBuffer.LineLetter)
            break;
        if (AskAddDumpLine(a, ReplyBuf))
            return Discard();
        Step(a, StepDumpRecord, DumpBuffer.Count - 1);
    }

    // The header takes a line too: 250 expected records need a Count of 251. A refused count fails
    // even if the numbers happen to agree.
    if (DumpBuffer.BadCount[0] || DumpBuffer.Expected + 1 != DumpBuffer.Count) {
        DumpBuffer.Incomplete = true;
        std::string msg = LenErrText();
        a.say(a.ctx, {MsgLength, msg.c_str(), nullptr, 0}); // any answer goes on
    }
    // Two checks per line: CheckLineSum runs whatever the setting and decides Verified, while
    // VfyCksum asks the user when checking is on. With checking off, a wrong sum is not shown but
    // still keeps Verified false.
    bool sumsRight = true;
    for (int i = 0; i < DumpBuffer.Count; ++i) {
        int len = int(strlen(DumpBuffer.Lines[i]));
        char detail[sizeof CksumDetail];
        if (CheckLineSum(DumpBuffer.Lines[i], len, i, DumpBuffer.LineLetter, detail))
            sumsRight = false;
        if (Settings.checksum == 1 && VfyCksum(len, i)) {
            std::string text = CksumErrText(i), shown = CksumLineShown(i);
            if (!a.say(a.ctx, {MsgChecksum, text.c_str(), shown.c_str(), i}))
                return Discard();
        }
    }
    // Comes after the checksum loop, because the rewriting replaces lines whose sums must be
    // judged as received.
    if (Settings.meter == MeterProfile && ReformatDump(a))
        return Discard();
    // FirstRec is 0 after a header that could not be parsed, so such a dump is not marked
    // verified.
    DumpBuffer.Verified = !DumpBuffer.Incomplete && sumsRight && DumpBuffer.FirstRec == 1;
    return OpOk;
}

void GetDump() { DownloadDump(DumpScreenAsk()); }
