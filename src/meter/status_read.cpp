// Reading the meter's settings: the readings of single items, all
// options, marker, serial number and software version as operations, and
// the menus' forms of them on the screens' answers.
#include "meter/exchange.h"
#include "meter/ops.h"
#include "meter/status.h"
#include <cstring>

static OpResult Xchg(const MeterAsk& a, const char* cmd, int letter)
{
    // With no accept function, whatever reply line arrives counts as success; only an
    // unacknowledged command is told as MsgCmdFailed and retried.
    return MeterCommand(a, {cmd, letter, MsgCmdFailed, nullptr, false, false});
}

// The reply's text from its first double quote into dst (CopyQuoted).
static OpResult Quoted(const MeterAsk& a, const char* cmd, int letter, char* dst, int size)
{
    // OpOk has to be zero for this test: a nonzero result goes straight back to the caller, with
    // dst untouched.
    if (OpResult r = Xchg(a, cmd, letter))
        return r;
    const char* q = strchr(ReplyBuf, '"');
    if (q == nullptr)
        return OpRefused;
    // Starts past the opening quote and stops at the next one, so a reply of ' "ABC" ' stores ABC.
    CopyQuoted(q + 1, dst, size);
    return OpOk;
}

static OpResult ReadItem(const MeterAsk& a, int letter, char* field)
{
    // Letter 'B' gives "DMSB?", and the same letter is passed on for the exchange.
    char cmd[8] = {'D', 'M', 'S', (char)letter, '?', '\0'};
    // Emptied before asking, so a failed reading leaves "" and not the previous setting.
    field[0] = '\0';
    return Quoted(a, cmd, letter, field, StatusLen);
}

static OpResult ReadAll(const MeterAsk& a)
{
    if (OpResult r = Xchg(a, "DMS?", 'S'))
        return r;
    return ParseAllOptions(ReplyBuf) ? OpOk : OpRefused;
}

static OpResult ReadMarker(const MeterAsk& a)
{
    if (OpResult r = Xchg(a, "DM^?", '^'))
        return r;
    return ParseMarker() ? OpOk : OpRefused;
}

static OpResult ReadVersion(const MeterAsk& a)
{
    if (OpResult r = Xchg(a, "DM?", '?'))
        return r;
    // Up to 22 characters, ending before the second space.
    int n = 0, spaces = 0;
    for (const char* p = ReplyBuf; *p != '\0' && n < 22; p++) {
        // The first space is kept and the second ends the text: "AB CD EF" is stored as "AB CD". A
        // leading space counts too.
        if (*p == ' ' && ++spaces == 2)
            break;
        MeterStatus.SwVersion[n++] = *p;
    }
    // n is at most 22 here, so the NUL fits within SwVersionLen (24).
    MeterStatus.SwVersion[n] = '\0';
    return OpOk;
}

OpResult ReadSetting(const MeterAsk& a, int key)
{
    MeterStatusRec& s = MeterStatus;
    switch (key) {
    case 'A': return ReadAll(a);
    case 'B': return ReadItem(a, 'B', s.Beeper);
    // The key is not always the meter's letter: C asks with 'S', and M below asks with 'C'.
    case 'C': return ReadItem(a, 'S', s.CalCode);
    case 'D': return ReadItem(a, 'D', s.DateFmt);
    case 'E': return ReadItem(a, 'E', s.EvtAverages);
    case 'I': return ReadItem(a, 'I', s.InsulinPrompt);
    case 'K': return ReadMarker(a);
    case 'L': return ReadItem(a, 'L', s.Language);
    case 'M': return ReadItem(a, 'C', s.CommMode);
    case 'P': return ReadItem(a, 'P', s.Punct);
    case 'R': return ReadItem(a, 'R', s.MeterBaud);
    // Unlike ReadItem, this does not empty the field first, so a failed reading keeps the old
    // serial number. At most 14 characters are stored.
    case 'S': return Quoted(a, "DM@", '@', s.SerialNo, 15);
    case 'T': return ReadItem(a, 'T', s.TimeFmt);
    case 'U': return ReadItem(a, 'U', s.Units);
    case 'V': return ReadVersion(a);
    default: return OpRefused;
    }
}

// The menus' forms reduce the result to 1 or 0, so a refusal and a stop look alike to their
// callers.
int MeterXchg(const char* cmd, int letter) { return Xchg(ScreenAsk(), cmd, letter) == OpOk; }

int XchgQuoted(const char* cmd, int letter, char* dst, int size)
{
    return Quoted(ScreenAsk(), cmd, letter, dst, size) == OpOk;
}

int GetStatusItem(int letter, char* field) { return ReadItem(ScreenAsk(), letter, field) == OpOk; }

int GetAllOptions() { return ReadAll(ScreenAsk()) == OpOk; }

int GetMarker() { return ReadMarker(ScreenAsk()) == OpOk; }

int GetSerial() { return ReadSetting(ScreenAsk(), 'S') == OpOk; }

int GetVersion() { return ReadVersion(ScreenAsk()) == OpOk; }
