// The meter clock menu: reading the meter's date and time and setting
// them from a typed entry.
#include "meter/clock.h"
#include "meter/detect.h"
#include "meter/exchange.h"
#include "meter/ops.h"
#include "ui/keys.h"
#include "platform/console/console.h"
#include "ui/getinp.h"
#include "ui/screen.h"

// Runs the clock menu, where R shows the meter's time and S sends a typed one. DateTimeMenu
// redraws its screen after each action, so both may draw over it. The exchanges go through
// ScreenAsk, which puts up their error messages.
static const MenuItem ClockMenu[] = {
    {2, 21, "Read and set the meter's date and time."},
    {9, 21, "R - Read date and time"},
    {11, 21, "S - Set date and time"},
    {13, 21, "X - eXit"},
    {0, 0, nullptr},
};

void ReadMeterTime()
{
    char reply[ReplySize + 1];
    if (ReadClock(ScreenAsk(), reply, sizeof reply) != OpOk)
        return;

    // The reply without a leading "F " and without double quotes.
    const char* p = ReplyBuf;
    if (*p == 'F') {
        p++;
        if (*p == ' ')
            p++;
    }
    char shown[64];
    int n = 0;
    // Stops at 63 characters to leave room for the end mark; dropped quotes do not count.
    for (; *p != '\0' && n < 63; p++)
        if (*p != '"')
            shown[n++] = *p;
    shown[n] = '\0';

    ClrLine(12, 1);
    PutAt(12, 22, shown);
    DispPrompt("Press any key to exit.");
    WaitKey();
}

void SetMeterTime()
{
    char input[19] = "";
    char cmd[40];
    int failed = 0;
    for (;;) {
        ClrLine(15, 11);
        // The bell for a rejected entry waits until its line has been cleared.
        if (failed) {
            Bell();
            failed = 0;
        }
        // The last entry is offered again as the default, so a mistake can be corrected without
        // retyping. Giving up here sends nothing.
        if (!GetInp(15, 11, "Enter date/time (mm/dd/yy hh:mm[:ss) ? ", input, input, sizeof input))
            return;
        failed = 1;
        if (ChkDateTime(input, cmd))
            break;
    }
    SetClock(ScreenAsk(), cmd);
}

void DateTimeMenu()
{
    for (;;) {
        DispMenu(ClockMenu, PromptEsc);
        switch (WaitKey().upper) {
        case KeyEsc:
        case 'X': return;
        case 'R': ReadMeterTime(); break;
        case 'S': SetMeterTime(); break;
        default: Bell(); break;
        }
    }
}
