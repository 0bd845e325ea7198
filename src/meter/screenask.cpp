// The menus' answers to the meter operations' questions: ESC on the
// keyboard, WaitMeter's wait screen, and the failure screens with their
// retry prompt.
#include "meter/ask.h"
#include "meter/detect.h"
#include "meter/exchange.h"
#include "platform/console/console.h"
#include "ui/screen.h"

static const MenuItem ClockWait[] = {
    {12, 26, "Waiting to read date and time"},
    {0, 0, nullptr},
};

// A failed command's retry screen, its words at row 12 from col, the
// response on row 14 when there is one; true unless ESC.
static bool Retry(const MeterMsg& m, int col)
{
    const MenuItem menu[] = {{12, int16_t(col), m.text}, {0, 0, nullptr}};
    DispMenu(menu, PromptRetry);
    if (m.line) {
        ConGoto(14, 1);
        ConPrintf("Command response: %s", m.line);
    }
    return WaitKey() != KeyEsc;
}

bool ScreenSay(const MeterMsg& m)
{
    switch (m.id) {
    case MsgPort: CenterMsg(m.text); return true;
    case MsgCmdFailed: return Retry(m, 32);
    case MsgClockFailed: return Retry(m, 33);
    case MsgZeroFailed: return Retry(m, 14);
    default:
        // the dump's messages have screens of their own (the dump's asker)
        return CenterMsg(m.text, 1) != KeyEsc;
    }
}

static bool Stop(void*) { return CheckEsc() != 0; }
static bool Ready(void*, int onlyKnown) { return WaitMeter(onlyKnown) != 0; }
static bool Say(void*, const MeterMsg& m) { return ScreenSay(m); }
static void Step(void*, MeterStep s, int)
{
    if (s == StepClock)
        DispMenu(ClockWait, PromptEsc);
}

const MeterAsk& ScreenAsk()
{
    static const MeterAsk a = {nullptr, Stop, Ready, Say, Step};
    return a;
}
