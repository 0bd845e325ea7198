// GetEvtNum: one event number, from a pick list on the Profile or typed
// on the other meters.
#include "select/evtmenus.h"
#include "select/events.h"
#include "platform/console/console.h"
#include "base/convert.h"
#include "base/settings.h"
#include "ui/getinp.h"
#include "ui/screen.h"
#include <cstdio>
#include <cstdlib>

// Gets one event number from 1 to 15, or 0 for none, by the way that suits the meter: a single key
// on the Profile's list, a typed line on the others. Both ways ask again after a wrong answer, and
// ClearEvtEntry afterwards clears the area that was used.
static int PickProfileEvent()
{
    static const MenuItem items[] = {{3, 15, "Select Profile Event."}, {0, 0, nullptr}};
    for (;;) {
        DispMenu(items, nullptr);
        char text[40];
        for (int n = 1; n <= 15; n++) {
            snprintf(text, sizeof text, "%x. %s (%s)", n, EvtNames[n].name, EvtNames[n].abbr);
            // Events 1 to 15 take rows 5 to 19, under the heading on row 3.
            PutAt(n + 4, 15, text);
        }
        int key = WaitKey().upper;
        if (key == KeyEsc)
            return 0;
        int n = HexDigit(key);
        if (n >= 1)
            return n;
        Bell();
    }
}

int GetEvtNum(int row)
{
    if (Settings.meter == MeterProfile)
        return PickProfileEvent();
    for (;;) {
        ClrLine(row, 1);
        PutAt(row, 1, "Press ENTER to end the event group list.");
        // Room for two characters and the terminator.
        char buf[3];
        int len = GetInp(row + 1, 1, "Event number?", nullptr, buf, sizeof buf);
        if (len == 0)
            return 0;
        // One character is read as hex, two as decimal: "b" gives 11 and "12" gives 12.
        int n = len == 1 ? HexDigit(buf[0]) : atoi(buf);
        if (n >= 1 && n <= 15)
            return n;
        static const char msg[] = "An event number must be 1 - 9, 10 - 15, or a - f.";
        if (DispMsg(12, CenterCol(msg), msg, 0, 0, nullptr, 1) == KeyEsc)
            return 0;
        ConClear();
    }
}

void ClearEvtEntry(int row)
{
    if (Settings.meter == MeterProfile)
        ConClear();
    else {
        ClrLine(row, 1);
        ClrLine(row + 1, 1);
    }
}
