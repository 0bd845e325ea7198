// WaitMeter: opens the port, shows the wait screen and reads lines until
// a meter's idle text is recognised.
#include "meter/detect.h"
#include "meter/exchange.h"
#include "platform/idle.h"
#include "serial/port.h"
#include "base/settings.h"
#include "ui/screen.h"

int WaitMeter(int onlyKnown)
{
    char line[64];
    const MenuItem items[] = {{12, 31, WaitText}, {0, 0, nullptr}};
    DispMenu(items, PromptEsc);
    if (!OpenPort())
        return 0;
    // Discards what arrived earlier, so the meter is recognised from new lines.
    DropInput();
    for (;;) {
        if (CheckEsc())
            return 0;
        if (RxCount() == 0) {
            PlatIdle();
            continue;
        }
        if (!RdFullLine(line, sizeof line))
            return 0;
        int m = Settings.meter;
        // With onlyKnown set, a OneTouch text counts only if the model is still unknown or already
        // OneTouch; without it, either model may replace the recorded one.
        if ((!onlyKnown || m == MeterUnknown || m == MeterOneTouch) && IsOneTouchIdle(line)) {
            Settings.meter = MeterOneTouch;
            break;
        }
        if (onlyKnown && m != MeterUnknown && m != MeterProfile)
            continue;
        if (IsProfileIdle(line)) {
            Settings.meter = MeterProfile;
            break;
        }
    }
    // The line after the idle text is read too; its content is not used, only whether it arrived
    // whole.
    return RdFullLine(line, sizeof line);
}
