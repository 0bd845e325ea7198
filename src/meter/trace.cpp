// The debug trace: every received character shown as it arrives, in a
// circular area of rows 1 to height - 1.
#include "meter/exchange.h"
#include "ui/screen.h"
#include <cstdio>

// Shows received characters at a position kept between calls, wrapping at the right edge and from
// the last trace row back to row 1. TraceRestart works as a toggle: an active trace is switched
// off and the next character starts it again at the top left, while an inactive one starts at
// once.
static int TrActive;
static int TrCol = 1;
static int TrRow = 1;

static void TraceHome()
{
    TrActive = 1;
    TrCol = 1;
    TrRow = 1;
    ClrLine(1, 1);
}

void TraceChar(int c)
{
    if (c == TraceRestart) {
        if (TrActive)
            TrActive = 0;
        else
            TraceHome();
        return;
    }
    if (!TrActive)
        TraceHome();
    c &= 0xff;
    char form[8];
    int width;
    if (c >= 0x20 && c <= 0x7e) {
        snprintf(form, sizeof form, "%c", c);
        width = 1;
    } else if (c < 0x20) {
        snprintf(form, sizeof form, "^%c", c + 0x40);
        width = 2;
    } else {
        snprintf(form, sizeof form, "0x%02x", c);
        width = 4;
    }
    // A form is not split across rows: at width 80 a four-character form fits at column 77, but at
    // 78 it moves down.
    if (TrCol + width - 1 > ScrInfo.width) {
        TrCol = 1;
        if (++TrRow >= ScrInfo.height)
            TrRow = 1;
        ClrLine(TrRow, 1);
    }
    PutAt(TrRow, TrCol, form);
    TrCol += width;
}
