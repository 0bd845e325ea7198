// Reading the meter's settings: the meter exchange with its retry screen
// and the readings of single items, all options, marker, serial number
// and software version.
#include "meter/status.h"
#include "meter/detect.h"
#include "meter/exchange.h"
#include "ui/screen.h"
#include <cstring>

static const MenuItem CmdFailed[] = {
    {12, 32, "Command failed"},
    {0, 0, nullptr},
};

int MeterXchg(const char* cmd, int letter)
{
    for (;;) {
        if (!WaitMeter(1))
            return 0;
        if (SendCmd(cmd, letter))
            break;
        DispMenu(CmdFailed, PromptRetry);
        if (WaitKey() == KeyEsc)
            return 0;
    }
    RdLine(ReplyBuf, ReplySize);
    return 1;
}

int XchgQuoted(const char* cmd, int letter, char* dst, int size)
{
    if (!MeterXchg(cmd, letter))
        return 0;
    const char* q = strchr(ReplyBuf, '"');
    if (q == nullptr)
        return 0;
    CopyQuoted(q + 1, dst, size);
    return 1;
}

int GetStatusItem(int letter, char* field)
{
    char cmd[8] = {'D', 'M', 'S', (char)letter, '?', '\0'};
    field[0] = '\0';
    return XchgQuoted(cmd, letter, field, StatusLen);
}

int GetAllOptions()
{
    if (!MeterXchg("DMS?", 'S'))
        return 0;
    return ParseAllOptions(ReplyBuf);
}

int GetMarker()
{
    if (!MeterXchg("DM^?", '^'))
        return 0;
    return ParseMarker();
}

int GetSerial() { return XchgQuoted("DM@", '@', MeterStatus.SerialNo, 15); }

int GetVersion()
{
    if (!MeterXchg("DM?", '?'))
        return 0;
    // Up to 22 characters, ending before the second space.
    int n = 0, spaces = 0;
    for (const char* p = ReplyBuf; *p != '\0' && n < 22; p++) {
        if (*p == ' ' && ++spaces == 2)
            break;
        MeterStatus.SwVersion[n++] = *p;
    }
    MeterStatus.SwVersion[n] = '\0';
    return 1;
}
