// IgnoreMenu: the event numbers whose readings the graph leaves out.
#include "select/evtmenus.h"
#include "select/events.h"
#include "base/settings.h"
#include "ui/screen.h"
#include <cstdio>
#include <cstring>

// Shows the ignored events and lets the user add one or erase them all, working directly on
// Settings.IgnoreList, which EvtPasses consults for each record. The list is indexed by event
// number, and putting a group in use clears it.
void IgnoreMenu()
{
    static const MenuItem items[] = {
        {3, 20, "E - Erase ignored event numbers"},
        {4, 20, "X = eXit"},
        {5, 20, "I - Ignore an event"},
        {0, 0, nullptr},
    };
    for (;;) {
        DispMenu(items, nullptr);
        // The first row below the three fixed items; it moves down with each event listed.
        int row = 6;
        char text[80];
        for (int n = 1; n <= NumEvents; n++) {
            if (!Settings.IgnoreList[n])
                continue;
            if (Settings.meter == MeterProfile)
                snprintf(text, sizeof text, "%s (%s) [%x (%d)]", EvtNames[n].name, EvtNames[n].abbr,
                         n, n);
            else
                snprintf(text, sizeof text, "%x (%d)", n, n);
            PutAt(row++, 24, text);
        }
        int key = WaitKey().upper;
        if (key == KeyEsc || key == 'X')
            return;
        if (key == 'E')
            memset(Settings.IgnoreList, 0, sizeof Settings.IgnoreList);
        else if (key == 'I') {
            int n = GetEvtNum(row + 1);
            // 0 means the entry was abandoned. Ignoring an event twice changes nothing.
            if (n != 0)
                Settings.IgnoreList[n] = 1;
        } else
            Bell();
    }
}
