// EvtGroupMenu: lists, defines, deletes and puts in use the event groups.
#include "select/evtmenus.h"
#include "select/events.h"
#include "platform/console/console.h"
#include "base/exitprog.h"
#include "base/progname.h"
#include "base/settings.h"
#include "ui/getinp.h"
#include "ui/screen.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Runs the event group menu over the slots of Settings.EvtGroups, where a slot counts as used when
// its member list isn't null. DefineGroup collects the event numbers first and the title second,
// then stores both in the first free slot and puts the group in use. Slot 0 is a valid group, so
// CurGroup is -1 when there is none.
static void UseGroup(int k)
{
    CurGroup = k;
    SetGraphTitle(Settings.EvtGroups[k].title);
    // A group replaces the other choices: a filter or ignored events left in force would still
    // hide some of its members in EvtPasses.
    CurEvent = 0;
    memset(Settings.IgnoreList, 0, sizeof Settings.IgnoreList);
}

static void DeleteGroup(int entryRow)
{
    char buf[MaxTitle + 1];
    if (GetInp(entryRow, 1, "Number of group to delete?", nullptr, buf, sizeof buf) == 0)
        return;
    // an answer with no number in it must not read as group 0
    char* end;
    long k = strtol(buf, &end, 10);
    // Besides bad numbers this turns away free slots, which have nothing to delete.
    if (end == buf || k < 0 || k >= NumGroups || !Settings.EvtGroups[k].members) {
        Bell();
        return;
    }
    ClearGroup(k);
    // The slot is empty now; a group left in use here would let no record pass InGroup.
    if (CurGroup == k)
        CurGroup = -1;
}

static void DefineGroup(int entryRow, int used)
{
    if (used >= NumGroups) {
        DispMsg(11, 17, "No available group numbers; delete one first.", 0, 0, nullptr, 1);
        return;
    }
    EvtNode* head = nullptr;
    // tail points at the link to fill next, so nodes join at the end in typing order without a
    // special case for the first. Entering 3, 3 and a gives 3, 3, 10; duplicates are kept.
    EvtNode** tail = &head;
    for (int n; (n = GetEvtNum(entryRow)) != 0;) {
        EvtNode* node = static_cast<EvtNode*>(malloc(sizeof(EvtNode)));
        if (!node)
            ExitProgMsg(1, "%s: no space for new event group entry\n", ProgName);
        node->evt = static_cast<int16_t>(n);
        node->next = nullptr;
        *tail = node;
        tail = &node->next;
    }
    ClearEvtEntry(entryRow);
    // An empty list can't be stored, because null members would make the slot look free.
    if (!head) {
        DispMsg(12, 25, "The event group list is empty.", 0, 0, nullptr, 0);
        return;
    }
    char buf[MaxTitle + 1];
    if (GetInp(entryRow, 1, "Title?", Settings.GraphTitle, buf, sizeof buf) == 0)
        buf[0] = '\0';
    char* title = DupOrDie(buf, "%s: no space for event group title\n");
    for (int k = 0; k < NumGroups; k++) {
        if (!Settings.EvtGroups[k].members) {
            // The slot now owns the list and the title, both from malloc; ClearGroup frees them.
            Settings.EvtGroups[k].members = head;
            Settings.EvtGroups[k].title = title;
            UseGroup(k);
            return;
        }
    }
    // Reached only if used disagrees with the table, as a free slot was promised by the check at
    // the top.
    ExitProgMsg(1, "%s: internal event group count error: %d\n", ProgName, used);
}

void EvtGroupMenu()
{
    for (;;) {
        ConClear();
        DispPrompt(PromptEsc);
        int used = 0;
        // Each comparison adds 0 or 1, giving the count that DefineGroup checks against NumGroups.
        for (int k = 0; k < NumGroups; k++)
            used += Settings.EvtGroups[k].members != nullptr;
        int row = 3;
        if (used)
            PutAt(row++, 6, "Use one of these event groups by typing its number:");
        char part[80];
        for (int k = 0; k < NumGroups; k++) {
            const EventGroup& g = Settings.EvtGroups[k];
            if (!g.members)
                continue;
            snprintf(part, sizeof part, "%c %01d. ", k == CurGroup ? '>' : ' ', k);
            std::string text = part + MemberList(k);
            if (g.title)
                text += std::string(" \"") + g.title + "\"";
            PutAt(row++, 6, text.c_str());
        }
        if (used)
            PutAt(row++, 6, "D - Delete an event group");
        PutAt(row++, 6, "N - define and use a New event group");
        if (CurGroup >= 0) {
            snprintf(part, sizeof part, "S - Stop using event group %01d", CurGroup);
            PutAt(row++, 6, part);
        }
        PutAt(row, 6, "X - eXit");
        int entryRow = row + 2;
        DispMeterType();

        int key = WaitKey();
        if (key == KeyEsc || key == 'x' || key == 'X')
            return;
        // With no group defined, digits and D fall through to the bell at the end.
        if (used && key >= '0' && key <= '9') {
            int k = key - '0';
            if (Settings.EvtGroups[k].members)
                UseGroup(k);
            else
                Bell();
        } else if (used && (key == 'd' || key == 'D'))
            DeleteGroup(entryRow);
        else if (key == 'n' || key == 'N')
            DefineGroup(entryRow, used);
        else if (key == 's' || key == 'S') {
            CurGroup = -1;
            SetGraphTitle(Settings.CfTitle);
        } else
            Bell();
    }
}
