// Zeroing the meter's datalog, after a confirmation with an upper-case Y.
#include "meter/detect.h"
#include "meter/exchange.h"
#include "meter/zero.h"
#include "base/convert.h"
#include "ui/screen.h"

// Asks once for confirmation, then sends DMZ and repeats it on request until the meter answers "
// 005A" or the user gives up.
static const MenuItem ZeroConfirm[] = {
    {4, 29, "Zero the meter data log."},
    {8, 26, "Are you sure you want to do this?"},
    {12, 23, "Please press Y (upper case) to confirm."},
    {13, 20, "Press any other key to exit without clearing."},
    {0, 0, nullptr},
};
static const MenuItem ZeroFailed[] = {
    {12, 14, "The command to zero the datalog may have failed."},
    {0, 0, nullptr},
};

void ZeroDatalog()
{
    DispMenu(ZeroConfirm, PromptEsc);
    if (WaitKey() != 'Y')
        return;
    for (;;) {
        if (!WaitMeter(1))
            return;
        if (SendCmd("DMZ", 'Z')) {
            // The reply replaces whatever ReplyBuf held. ESC or a receive error leaves it empty,
            // which fails the comparison and leads to the retry screen too.
            RdLine(ReplyBuf, ReplySize);
            if (AsciiEq(ReplyBuf, " 005A"))
                return;
        }
        DispMenu(ZeroFailed, PromptRetry);
        if (WaitKey() == KeyEsc)
            return;
    }
}
