// Zeroing the meter's datalog, after a confirmation with an upper-case Y.
#include "meter/ops.h"
#include "meter/zero.h"
#include "ui/screen.h"

static const MenuItem ZeroConfirm[] = {
    {4, 29, "Zero the meter data log."},
    {8, 26, "Are you sure you want to do this?"},
    {12, 23, "Please press Y (upper case) to confirm."},
    {13, 20, "Press any other key to exit without clearing."},
    {0, 0, nullptr},
};

void ZeroDatalog()
{
    DispMenu(ZeroConfirm, PromptEsc);
    if (WaitKey() != 'Y')
        return;
    ZeroMeter(ScreenAsk());
}
