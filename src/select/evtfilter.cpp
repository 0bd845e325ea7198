// EvtFilterMenu: lists, defines and puts in use the event filters.
#include "select/evtmenus.h"
#include "select/events.h"
#include "platform/console/console.h"
#include "base/convert.h"
#include "base/exitprog.h"
#include "base/settings.h"
#include "ui/getinp.h"
#include "ui/screen.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Runs the event filter menu, redrawing it from Settings after each key until the user leaves. A
// filter is an event number with a title in Settings.EvtTitle, and a title that isn't null is what
// makes it defined. Choosing or defining one sets CurEvent, which EvtPasses tests, and copies its
// title to the graph.
static void DefineFilter(int entryRow)
{
    int n = GetEvtNum(entryRow);
    if (n == 0) {
        Bell();
        return;
    }
    ClearEvtEntry(entryRow);
    char buf[MaxTitle + 1];
    if (GetInp(entryRow, 1, "Title?", Settings.GraphTitle, buf, sizeof buf) == 0)
        buf[0] = '\0';
    char* title = DupOrDie(buf, "%s: no space for title: %s\n");
    // Defining an event again replaces its old title. The graph title is a copy of its own, so it
    // doesn't dangle.
    free(Settings.EvtTitle[n]);
    Settings.EvtTitle[n] = title;
    // The group in use and the ignore list stay as they are, so a record must pass those as well.
    CurEvent = n;
    SetGraphTitle(title);
}

void EvtFilterMenu()
{
    for (;;) {
        ConClear();
        DispPrompt(PromptEsc);
        int row = 3;
        bool any = false;
        for (int n = 1; n <= NumEvents; n++)
            any = any || Settings.EvtTitle[n];
        if (any)
            PutAt(row++, 4, "Use one of these event filters by typing its number:");
        char text[120];
        for (int n = 1; n <= NumEvents; n++) {
            if (!Settings.EvtTitle[n])
                continue;
            char mark = n == CurEvent ? '>' : ' ';
            if (Settings.meter == MeterProfile)
                snprintf(text, sizeof text, "%c %x. %s (%s)", mark, n, Settings.EvtTitle[n],
                         EvtNames[n].abbr);
            else
                snprintf(text, sizeof text, "%c %x. %s", mark, n, Settings.EvtTitle[n]);
            PutAt(row++, 4, text);
        }
        PutAt(row++, 4, "N - define and use a New event filter");
        if (CurEvent != 0) {
            snprintf(text, sizeof text, "S - Stop using event %x", CurEvent);
            PutAt(row++, 4, text);
        }
        PutAt(row, 4, "X - eXit");
        // Below the last menu line: two filters with none in use put X on row 7 and the entry on
        // row 9.
        int entryRow = row + 2;
        DispMeterType();

        int key = WaitKey();
        // Hex digits reach all 15 events with one key, 'a' being 10; the command letters N, S and
        // X are not hex digits.
        int n = HexDigit(key);
        if (key == KeyEsc || key == 'x' || key == 'X')
            return;
        if (n >= 0) {
            // Zero or an undefined filter just redraws the menu, without a bell.
            if (n >= 1 && Settings.EvtTitle[n]) {
                CurEvent = n;
                SetGraphTitle(Settings.EvtTitle[n]);
            }
        } else if (key == 'n' || key == 'N')
            DefineFilter(entryRow);
        else if (key == 's' || key == 'S') {
            if (CurEvent == 0)
                Bell();
            else {
                CurEvent = 0;
                SetGraphTitle(Settings.CfTitle);
            }
        } else
            Bell();
    }
}
