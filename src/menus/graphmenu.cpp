// GraphMenu: shows the record-selection choices and the title, opens the
// menus that change them, and draws the graph on the screen or to a file.
#include "menus/graphmenu.h"
#include "dump/files.h"
#include "dump/filehelp.h"
#include "graph/drawgraph.h"
#include "graph/grfile.h"
#include "graph/title.h"
#include "platform/dosfile.h"
#include "select/events.h"
#include "select/evtmenus.h"
#include "select/range.h"
#include "select/skip.h"
#include "base/exitprog.h"
#include "base/settings.h"
#include "ui/getinp.h"
#include "ui/screen.h"
#include <cstdio>
#include <cstring>
#include <string>

// The dump file's title, else the configured one, else no change.
static void ResetTitle()
{
    if (Settings.DumpTitle[0])
        SetGraphTitle(Settings.DumpTitle);
    else if (Settings.CfTitle)
        SetGraphTitle(Settings.CfTitle);
}

// Sets the values that DrawMenu reads as no filter: 0 for event and range, -1 for the group, whose
// numbers start at 0. The ignore list is left to the callers, because X and D treat it
// differently.
static void ResetChoices()
{
    CurEvent = 0;
    CurGroup = -1;
    SkipUntil.active = false;
    SkipAfter.active = false;
    CurRange = 0;
    ResetTitle();
}

// Formats the lines that depend on the current filters, shows them through one item table, then
// puts the group and ignore lines on rows 10 and 11, which the table leaves free. Those two are
// std::string because their length grows with the number of events listed.
static void DrawMenu()
{
    char a[80], e[100], r[80], t[100], u[80];
    if (SkipAfter.active)
        snprintf(a, sizeof a, "A - skip After \"%s\",\"%s\"", SkipAfter.date, SkipAfter.time);
    else
        snprintf(a, sizeof a, "A - skip After date and time");
    // The event names are used for the Profile only; for another meter the number has to do, in
    // hex and decimal, so event 11 shows as 0xb (11).
    if (CurEvent == 0)
        snprintf(e, sizeof e, "E - define Event to graph");
    else if (Settings.meter == MeterProfile)
        snprintf(e, sizeof e, "E - graph only %s (%s) Events [%#x (%d)]", EvtNames[CurEvent].name,
                 EvtNames[CurEvent].abbr, CurEvent, CurEvent);
    else
        snprintf(e, sizeof e, "E - graph only %#x (%d) Events", CurEvent, CurEvent);
    r[0] = '\0';
    // CurRange counts from 1, so range 1 is Ranges[0]. With 0, or a range that has no text, the
    // line under R stays blank.
    if (CurRange >= 1 && CurRange <= NumRanges && Settings.Ranges[CurRange - 1].text)
        snprintf(r, sizeof r, "\"%s\"", Settings.Ranges[CurRange - 1].text);
    // ExpandTitle is not called for an empty title, so TitleExp is cleared here; otherwise it
    // would keep the text of an earlier title.
    if (Settings.GraphTitle[0] == '\0') {
        t[0] = '\0';
        TitleExp[0] = '\0';
    } else if (ExpandTitle() == 0)
        snprintf(t, sizeof t, "\"%s\"", TitleExp);
    else
        snprintf(t, sizeof t, "Error: %s", TitleErr);
    if (SkipUntil.active)
        snprintf(u, sizeof u, "U - skip Until \"%s\",\"%s\"", SkipUntil.date, SkipUntil.time);
    else
        snprintf(u, sizeof u, "U - skip Until date and time");
    const MenuItem items[] = {
        {6, 8, a},
        {7, 8, "D - Disable event, group, ignore, range, and skip filters"},
        {8, 8, e},
        {9, 8, "F - write graph to File"},
        {12, 8, "R - select records to graph by time Range"},
        {13, 10, r},
        {14, 8, "S - draw graph on Screen"},
        {15, 8, "T - change graph Title from:"},
        {16, 10, t},
        {17, 8, u},
        {18, 8, "X - eXit"},
        {0, 0, nullptr},
    };
    DispMenu(items, nullptr);

    std::string g = CurGroup >= 0 ? "G - graph Group of events:" + MemberList(CurGroup)
                                  : "G - define Group of events";
    PutAt(10, 8, g.c_str());
    char part[8];
    std::string ign = "I - Ignore events:";
    // Event numbers start at 1 and index IgnoreList directly. They are listed in hex without a
    // prefix, so ignoring events 6 and 11 reads "I - Ignore events: 6 b".
    for (int n = 1; n <= NumEvents; n++)
        if (Settings.IgnoreList[n]) {
            snprintf(part, sizeof part, " %x", n);
            ign += part;
        }
    PutAt(11, 8, ign.c_str());
}

// The entry goes into local copies first, so an entry that GetSkipPoint does not accept leaves the
// earlier date, time and active flag as they were.
static void SetSkip(const char* word, SkipPoint& p)
{
    char date[sizeof p.date], time[sizeof p.time];
    if (GetSkipPoint(word, date, time)) {
        strcpy(p.date, date);
        strcpy(p.time, time);
        p.active = true;
    }
}

static void ChangeTitle()
{
    char buf[MaxTitle + 1];
    // Without a typed title, T falls back to the dump file's or the configured title, just as the
    // reset on leaving does.
    if (GetInp(19, 7, "Title?", Settings.GraphTitle, buf, sizeof buf) > 0)
        strcpy(Settings.GraphTitle, buf);
    else
        ResetTitle();
}

// Key F. The name is edited in a copy: an abandoned edit keeps graphname.
static void GraphToFileKey()
{
    char name[MaxFName + 1];
    if (GetInp(19, 5, "Name?", Settings.graphname, name, sizeof name) == 0)
        return;
    if (ChkFName(name))
        return;
    if (!MayWriteTo(name))
        return;
    // The file is opened before anything is drawn or stored: a failure is reported, graphname
    // keeps its old value, and DrawGraph is not started.
    if (int err = OpenGraphFile(name)) {
        ShowCantOpen(name, err);
        return;
    }
    strcpy(Settings.graphname, name);
    DrawGraph(GraphToFile);
}

// Every key leads back to DrawMenu, so the screen always reflects what the called menu changed.
// The filters last for one visit only, since both ways out reset them.
void GraphMenu()
{
    for (;;) {
        DrawMenu();
        int key = WaitKey().upper;
        switch (key) {
        case KeyEsc:
        case 'X':
            ResetChoices();
            memcpy(Settings.IgnoreList, Settings.CfIgnore, sizeof Settings.IgnoreList);
            return;
        case 'A': SetSkip("AFTER", SkipAfter); break;
        // Unlike leaving, D empties the ignore list altogether, so even events ignored by
        // configuration are graphed until the menu is left.
        case 'D':
            ResetChoices();
            memset(Settings.IgnoreList, 0, sizeof Settings.IgnoreList);
            break;
        case 'E': EvtFilterMenu(); break;
        case 'F': GraphToFileKey(); break;
        case 'G': EvtGroupMenu(); break;
        case 'I': IgnoreMenu(); break;
        case 'R': RangeMenu(); break;
        case 'S': DrawGraph(GraphToScreen); break;
        case 'T': ChangeTitle(); break;
        case 'U': SetSkip("UNTIL", SkipUntil); break;
        default: Bell(); break;
        }
    }
}
