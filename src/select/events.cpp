// Event names, the event choices in use, the record test, and the group
// member lists (their menu text and their release).
#include "select/events.h"
#include "base/settings.h"
#include <cstdio>
#include <cstdlib>

// Decides whether a record's event lets it through, and manages the linked lists that hold the
// groups' members. The choices live in CurEvent, CurGroup and the Settings tables, which the menus
// change and EvtPasses reads afresh on each call.
const EvtNameRec EvtNames[16] = {
    {"  ", "None"},           {"FA", "Fasting"},
    {"PB", "Pre Breakfast"},  {"AB", "After Breakfast"},
    {"PN", "Pre Noon Meal"},  {"AN", "After Noon Meal"},
    {"PD", "Pre Dinner"},     {"AD", "After Dinner"},
    {"DF", "Different Food"}, {"BT", "Bedtime"},
    {"DN", "During Night"},   {"PE", "Pre Exercise"},
    {"AE", "After Exercise"}, {"IL", "Illness"},
    {"HY", "Hypoglycemia"},   {"OT", "Other"},
};

int CurEvent = 0;
int CurGroup = -1;

bool InGroup(int g, int e)
{
    for (EvtNode* m = Settings.EvtGroups[g].members; m; m = m->next)
        if (m->evt == e)
            return true;
    return false;
}

std::string MemberList(int g)
{
    std::string text;
    char part[8];
    for (EvtNode* m = Settings.EvtGroups[g].members; m; m = m->next) {
        snprintf(part, sizeof part, " %x", m->evt);
        text += part;
    }
    return text;
}

// The tests add up: with event 3 in use and a group of 3 and 10, event 10 fails the first test,
// and 3 fails too if it is ignored.
bool EvtPasses(int e)
{
    if (CurEvent != 0 && e != CurEvent)
        return false;
    // The bounds check guards the table index, so event 0 can't be ignored.
    if (e >= 1 && e <= NumEvents && Settings.IgnoreList[e])
        return false;
    if (CurGroup >= 0 && !InGroup(CurGroup, e))
        return false;
    return true;
}

void FreeEvtList(EvtNode* m)
{
    while (m) {
        EvtNode* next = m->next;
        free(m);
        m = next;
    }
}

void ClearGroup(int g)
{
    EventGroup& grp = Settings.EvtGroups[g];
    FreeEvtList(grp.members);
    free(grp.title);
    // A null members pointer is what marks the slot as free. CurGroup is left alone, so the caller
    // resets it if it named this slot.
    grp.members = nullptr;
    grp.title = nullptr;
}
