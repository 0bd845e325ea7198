// The command exchange: sending a command and waiting for its reply
// letter, reading reply lines, ESC polling and receive error messages.
// There is no time limit: the caller's stop (ESC in the menus) is the only
// way out of a silent wait.
#include "meter/exchange.h"
#include "platform/idle.h"
#include "serial/linenote.h"
#include "serial/port.h"
#include "base/settings.h"
#include "ui/screen.h"
#include <cstdio>
#include <cstring>

char ReplyBuf[ReplySize];

int CenterMsg(const char* text, int kind)
{
    return DispMsg(12, CenterCol(text), text, 0, 0, nullptr, kind);
}

int CheckEsc()
{
    KeyPress key;
    if (!PollKey(&key))
        return 0;
    if (key == KeyEsc)
        return 1;
    Bell();
    return 0;
}

static void RecvErr(const MeterAsk& a, int status)
{
    int port = Settings.comport + 1;
    if (status == ComOverflow)
        snprintf(ReplyBuf, ReplySize, "COM%d receive buffer overflow error", port);
    else if (status == ComNotOpen)
        snprintf(ReplyBuf, ReplySize, "COM%d receive port is not initialized.", port);
    else
        snprintf(ReplyBuf, ReplySize, "Unknown COM%d receive error: %d", port, status);
    a.say(a.ctx, {MsgPort, ReplyBuf, nullptr, 0});
}

void RecvErrMsg(int status) { RecvErr(ScreenAsk(), status); }

int AskSendCmd(const MeterAsk& a, const char* cmd, int letter)
{
    DropInput();
    int st = ComPuts(cmd);
    if (st != ComOk) {
        int port = Settings.comport + 1;
        if (st == ComTimeout)
            snprintf(ReplyBuf, ReplySize, "COM%d send time out error", port);
        else if (st == ComNotOpen)
            snprintf(ReplyBuf, ReplySize, "COM%d send port is not initialized.", port);
        else
            snprintf(ReplyBuf, ReplySize, "Unknown COM%d send error: %d", port, st);
        a.say(a.ctx, {MsgPort, ReplyBuf, nullptr, 0});
        return 0;
    }
    int c = 0;
    for (;;) {
        if (a.stop(a.ctx))
            return 0;
        st = ComGetc(&c);
        if (st == ComNoChar) {
            PlatIdle();
            continue;
        }
        if (st != ComOk)
            break;
        if (c != 0 && Settings.debug)
            TraceChar(c);
        if (c == letter)
            break;
    }
    if (st == ComOk)
        return 1;
    snprintf(ReplyBuf, ReplySize, "Error reading command reply: %d", st);
    a.say(a.ctx, {MsgPort, ReplyBuf, nullptr, 0});
    return 0;
}

int SendCmd(const char* cmd, int letter) { return AskSendCmd(ScreenAsk(), cmd, letter); }

// The loop shared by RdLine and RdFullLine. Returns the length (RdLine) or
// the whole-line flag (RdFullLine).
static int ReadLine(const MeterAsk& a, char* buf, int size, bool full)
{
    int n = 0;
    unsigned losses = LineLosses();
    for (;;) {
        if (a.stop(a.ctx)) {
            buf[0] = '\0';
            return 0;
        }
        int c = 0;
        int st = ComGetc(&c);
        if (LineLosses() != losses) {
            // the part before the line was lost is not joined to what follows
            losses = LineLosses();
            n = 0;
        }
        if (st == ComNoChar) {
            PlatIdle();
            continue;
        }
        if (st != ComOk) {
            RecvErr(a, st);
            buf[0] = '\0';
            return 0;
        }
        if (c == 0)
            continue;
        if (Settings.debug)
            TraceChar(c);
        if (c == '\r') {
            buf[n] = '\0';
            return full ? 1 : n;
        }
        if (c == '\n')
            continue;
        if (n + 1 < size) {
            buf[n++] = (char)c;
        } else {
            // No room: the character is lost, the rest of the line waits.
            buf[n] = '\0';
            return full ? 0 : n;
        }
    }
}

int AskRdLine(const MeterAsk& a, char* buf, int size) { return ReadLine(a, buf, size, false); }

int AskRdFullLine(const MeterAsk& a, char* buf, int size) { return ReadLine(a, buf, size, true); }

int RdLine(char* buf, int size) { return AskRdLine(ScreenAsk(), buf, size); }

int RdFullLine(char* buf, int size) { return AskRdFullLine(ScreenAsk(), buf, size); }
