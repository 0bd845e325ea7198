// Event filters, event groups and ignored events: the event names, the
// choices in use, the record test that applies them, and the group lists.
#pragma once
#include <string>

struct EvtNameRec {
    const char* abbr; // two characters
    const char* name;
};

// Profile event names, by event number 0-15.
extern const EvtNameRec EvtNames[16];

extern int CurEvent; // event of the filter in use, 0 when none
extern int CurGroup; // slot of EvtGroups in use, -1 when none

// The filter, ignore and group tests for a record of event e.
bool EvtPasses(int e);
// Whether e is a member of the group in slot g.
bool InGroup(int g, int e);
// The members of the group in slot g as the menus list them: " 3 3 a".
std::string MemberList(int g);

struct EvtNode;
// Frees a member list.
void FreeEvtList(EvtNode* m);
// Frees the group in slot g, leaving the slot free.
void ClearGroup(int g);
