// EvtFilterMenu: lists, defines and puts in use the event filters.
#include "select/evtmenus.h"
#include "select/events.h"
#include "select/slotmenu.h"
#include "base/convert.h"
#include "base/exitprog.h"
#include "base/settings.h"
#include "ui/getinp.h"
#include "ui/screen.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>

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
    free(Settings.EvtTitle[n]);
    Settings.EvtTitle[n] = title;
    CurEvent = n;
    SetGraphTitle(title);
}

static bool FilterInUse(int n) { return Settings.EvtTitle[n] != nullptr; }

static void ShowFilter(int n, char mark, int col, int* row)
{
    char text[120];
    if (Settings.meter == MeterProfile)
        snprintf(text, sizeof text, "%c %x. %s (%s)", mark, n, Settings.EvtTitle[n],
                 EvtNames[n].abbr);
    else
        snprintf(text, sizeof text, "%c %x. %s", mark, n, Settings.EvtTitle[n]);
    PutAt((*row)++, col, text);
}

static void UseFilter(int n)
{
    CurEvent = n;
    SetGraphTitle(Settings.EvtTitle[n]);
}

static bool StopFilter()
{
    if (CurEvent == 0)
        return false;
    CurEvent = 0;
    SetGraphTitle(Settings.CfTitle);
    return true;
}

void EvtFilterMenu()
{
    static const SlotMenuDef menu = {
        .first = 1,
        .last = NumEvents,
        .col = 4,
        .heading = "Use one of these event filters by typing its number:",
        .deleteText = nullptr,
        .newText = "N - define and use a New event filter",
        .stopFmt = "S - Stop using event %x",
        .meterType = true,
        .freeSlotRings = false,
        .inUse = FilterInUse,
        .current = [] { return CurEvent != 0 ? CurEvent : -1; },
        .show = ShowFilter,
        .slotOf = HexDigit,
        .use = UseFilter,
        .remove = nullptr,
        .define = [](int entryRow, int) { DefineFilter(entryRow); },
        .stop = StopFilter,
    };
    SlotMenu(menu);
}
