// The command exchange with the meter: sending a command and waiting for
// its reply letter, reading reply lines, ESC polling, receive error
// messages and the debug trace of received characters.
#pragma once
#include "meter/ask.h"

enum { ReplySize = 256 };

// The one buffer for reply lines and communication error texts.
extern char ReplyBuf[ReplySize];

// Sends "DM..." + CR and discards input until the reply letter arrives.
// 1 when it arrived; 0 after a message (or silently after ESC).
int SendCmd(const char* cmd, int letter);

// Reads one line (CR ends it, LF ignored) into buf. Returns its length;
// 0 also for ESC and a receive error (the text is then empty). A line that
// does not fit is cut at size - 1; the rest stays for the next read.
int RdLine(char* buf, int size);

// Like RdLine, but 1 only for a whole line ended by CR; 0 for a line of
// size - 1 characters or more, ESC or a receive error.
int RdFullLine(char* buf, int size);

// 1 when ESC was pressed; any other waiting key rings the bell.
int CheckEsc();

// Shows the message for a driver receive status (7, 10, other).
void RecvErrMsg(int status);

// Debug trace of received bytes on rows 1 to height - 1. TraceRestart
// (re)starts it at the top left.
enum { TraceRestart = -1 };
void TraceChar(int c);

// The same exchange with the waits stopped by a.stop and the port's
// messages given to a.say (MsgPort); the ones above use ScreenAsk.
int AskSendCmd(const MeterAsk& a, const char* cmd, int letter);
int AskRdLine(const MeterAsk& a, char* buf, int size);
int AskRdFullLine(const MeterAsk& a, char* buf, int size);

// Message at row 12, centred, with prompt kind (0 continue, 1 ESC/continue,
// 2 abort); returns the key.
int CenterMsg(const char* text, int kind = 0);
