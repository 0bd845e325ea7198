// The download: wait for the meter, send the dump command, read the header
// and the records with a progress row, then check the count and the
// checksums and reformat a Profile dump.
#include "dump/getdump.h"

#include <cstdio>
#include <cstring>

#include "dump/buffer.h"
#include "dump/dumpline.h"
#include "dump/files.h"
#include "dump/dumpmsg.h"
#include "dump/reformat.h"
#include "meter/detect.h"
#include "meter/exchange.h"
#include "platform/console/console.h"
#include "base/settings.h"
#include "ui/screen.h"

// Takes the meter's memory into the DumpBuffer in one pass: the loop repeats until the meter
// accepts the dump command, then each line passes through ReplyBuf into the buffer, header first.
// ESC before the first line needs only CloseDumpFiles; later exits go through Discard, which
// empties the buffer too. DumpIncomplete collects the doubts about the count on the way, and
// DumpVerified is set at the very end, from it and the checksum results.
bool DumpIncomplete = false;
bool DumpVerified = false;

static void Discard()
{
    CloseDumpFiles();
    EraseDump();
}

void GetDump()
{
    DumpIncomplete = false;
    DumpVerified = false;
    static const MenuItem waitMenu[] = {
        {12, 27, "Waiting for meter to start dump"},
        {0, 0, nullptr},
    };
    for (;;) {
        if (Settings.debug == 1)
            TraceChar(TraceRestart);
        if (!WaitMeter(0)) {
            CloseDumpFiles();
            return;
        }
        // SelectRecords later reads DumpMeter to decide whether readings can have companion
        // entries.
        DumpBuffer.DumpMeter = Settings.meter;
        SetDumpCmd(Settings.meter == MeterProfile ? "DMI" : "DMP");
        if (Settings.debug != 1)
            DispMenu(waitMenu, nullptr);
        if (SendCmd(DumpBuffer.DumpCmd, DumpBuffer.LineLetter))
            break;
        const char* msg = "Dump command failed.";
        if (DispMsg(12, CenterCol(msg), msg, 0, 0, nullptr, 1) == KeyEsc) {
            CloseDumpFiles();
            return;
        }
    }

    if (Settings.debug != 1)
        ConClear();
    DispPrompt(PromptEsc);

    RdLine(ReplyBuf, ReplySize);
    if (AddDumpLine(ReplyBuf)) {
        Discard();
        return;
    }
    // A bad header does not end the download: with a key other than ESC the records are still read
    // and kept.
    if (!ParseDumpHdr(ReplyBuf)) {
        // without a count nothing tells whether every record came
        DumpIncomplete = true;
        if (ShowBadHdr(ReplyBuf) == KeyEsc) {
            Discard();
            return;
        }
    }
    PutAt(12, 31, "Header record read.");

    bool labelled = false;
    for (;;) {
        if (CheckEsc()) {
            Discard();
            return;
        }
        RdLine(ReplyBuf, ReplySize);
        // The first line with another leading character ends the records and is not stored.
        if (ReplyBuf[0] != DumpBuffer.LineLetter)
            break;
        if (AddDumpLine(ReplyBuf)) {
            Discard();
            return;
        }
        char num[16];
        // Count includes the header, so after the first record it is 2 and 1 is shown.
        snprintf(num, sizeof num, "%3d", DumpBuffer.Count - 1);
        if (!labelled) {
            ClrLine(12, 31);
            char msg[32];
            snprintf(msg, sizeof msg, "Record %s read.", num);
            PutAt(12, 31, msg);
            labelled = true;
        } else {
            // Column 38 is 31 plus the seven characters of "Record ", so only the number is
            // overwritten.
            PutAt(12, 38, num);
        }
    }

    // The header fills one line too: with 100 records expected, Count must be 101.
    if (DumpBuffer.BadCount[0] || DumpBuffer.Expected + 1 != DumpBuffer.Count) {
        DumpIncomplete = true;
        ShowLenErr();
    }
    bool sumsRight = true;
    for (int i = 0; i < DumpBuffer.Count; ++i) {
        int len = int(strlen(DumpBuffer.Lines[i]));
        char detail[sizeof CksumDetail];
        if (CheckLineSum(DumpBuffer.Lines[i], len, i, DumpBuffer.LineLetter, detail))
            sumsRight = false;
        if (Settings.checksum == 1 && VfyCksum(len, i) && ShowCksumErr(1, i) == KeyEsc) {
            Discard();
            return;
        }
    }
    // Comes after the checksum loop, which needs the lines as the meter sent them.
    if (Settings.meter == MeterProfile && ReformatDump()) {
        Discard();
        return;
    }
    DumpVerified = !DumpIncomplete && sumsRight && DumpBuffer.FirstRec == 1;
}
