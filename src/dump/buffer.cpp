// The dump buffer: appending, replacing with a fresh checksum, erasing and
// reversing the stored lines.
#include "dump/buffer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dump/dumpask.h"
#include "dump/dumpline.h"
#include "dump/dumpmsg.h"
#include "ui/screen.h"

DumpBufRec DumpBuffer = {{}, 0, 0, 0, "DMP", 'P', 0, "", "", "", false, false};

void SetDumpCmd(const char* cmd)
{
    snprintf(DumpBuffer.DumpCmd, sizeof DumpBuffer.DumpCmd, "%s", cmd);
    // The third character is the letter, so "DMI" gives 'I'.
    DumpBuffer.LineLetter = DumpBuffer.DumpCmd[2];
}

static int Refused(const MeterAsk& a, const char* msg, const char* line)
{
    // Turns the answer round: true from say becomes 0, carry on, and false becomes 1, abort.
    return !a.say(a.ctx, {MsgLineRefused, msg, line, DumpBuffer.Count});
}

int AddDumpLine(const char* line) { return AskAddDumpLine(DumpScreenAsk(), line); }

int AskAddDumpLine(const MeterAsk& a, const char* line)
{
    char msg[64];
    if (DumpBuffer.Count >= MaxDumpLines) {
        snprintf(msg, sizeof msg, "Dump buffer is full (limit = %d).", MaxDumpLines);
        return Refused(a, msg, line);
    }
    const char* t = line;
    // With LineLetter 'P', a line P "x" is stored as "x". One letter and one blank go at most;
    // further blanks stay.
    if (*t && *t == DumpBuffer.LineLetter) {
        ++t;
        if (*t == ' ')
            ++t;
    }
    // The buffer owns this copy until PutDumpLine or EraseDump frees it, so the caller keeps its
    // own line.
    char* copy = strdup(t);
    if (!copy) {
        snprintf(msg, sizeof msg, "No memory for dump line number %d.", DumpBuffer.Count);
        return Refused(a, msg, line);
    }
    DumpBuffer.Lines[DumpBuffer.Count++] = copy;
    return 0;
}

int PutDumpLine(int index, const char* text)
{
    size_t len = strlen(text);
    uint16_t sum = DumpSum(text, int(len), index);
    // Six more bytes hold the blank, four hex digits and the terminator; a 16-bit sum never needs
    // a fifth digit.
    char* line = static_cast<char*>(malloc(len + 6));
    if (!line) {
        DispMsg(12, 26, "No space for new dump line:", 14, CenterCol(text), text, 2);
        return 1;
    }
    snprintf(line, len + 6, "%s %04x", text, sum);
    // Freed only once the new line is built, so text may point into the old line, and a failed
    // malloc leaves that line in place.
    free(DumpBuffer.Lines[index]);
    DumpBuffer.Lines[index] = line;
    return 0;
}

void EraseDump()
{
    for (int i = 0; i < DumpBuffer.Count; ++i) {
        free(DumpBuffer.Lines[i]);
        // Cleared so that a later free at this index, as in PutDumpLine, does not release the line
        // twice.
        DumpBuffer.Lines[i] = nullptr;
    }
    DumpBuffer.Count = 0;
    DumpBuffer.Expected = 0;
    DumpBuffer.BadCount[0] = 0;
    DumpBuffer.Incomplete = false;
    DumpBuffer.Verified = false;
}

void ReverseDump()
{
    int n = DumpBuffer.Count - DumpBuffer.FirstRec;
    char msg[64];
    if (n <= 0) {
        snprintf(msg, sizeof msg, "There are no dump records.");
    } else if (n == 1) {
        snprintf(msg, sizeof msg, "No need to reverse just 1 record.");
    } else {
        for (int lo = DumpBuffer.FirstRec, hi = DumpBuffer.Count - 1; lo < hi; ++lo, --hi) {
            char* t = DumpBuffer.Lines[lo];
            DumpBuffer.Lines[lo] = DumpBuffer.Lines[hi];
            DumpBuffer.Lines[hi] = t;
        }
        snprintf(msg, sizeof msg, "The order of %d dump records has been reversed.", n);
    }
    DispMsg(11, CenterCol(msg), msg, 0, 0, nullptr, 0);
}
