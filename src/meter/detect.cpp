// WaitMeter: opens the port, shows the wait screen and reads lines until
// a meter's idle text is recognised; SyncMeter is that wait alone.
#include "meter/detect.h"
#include "meter/exchange.h"
#include "platform/idle.h"
#include "serial/port.h"
#include "base/settings.h"
#include "ui/screen.h"

int WaitMeter(int onlyKnown)
{
    const MenuItem items[] = {{12, 31, WaitText}, {0, 0, nullptr}};
    DispMenu(items, PromptEsc);
    if (!OpenPort())
        return 0;
    return SyncMeter(ScreenAsk(), onlyKnown);
}

int SyncMeter(const MeterAsk& a, int onlyKnown)
{
    char line[64];
    DropInput();
    for (;;) {
        if (a.stop(a.ctx))
            return 0;
        if (RxCount() == 0) {
            PlatIdle();
            continue;
        }
        if (!AskRdFullLine(a, line, sizeof line))
            return 0;
        int m = Settings.meter;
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
    return AskRdFullLine(a, line, sizeof line);
}
