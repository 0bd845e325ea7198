// The event, evtgrp and ignore keywords: event titles, event groups and
// ignored events.
#include "shell/cfkeys.h"
#include "base/convert.h"
#include "base/progname.h"
#include "platform/process.h"
#include "base/settings.h"
#include "select/events.h"
#include "platform/printable.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Fills the event titles, event groups and ignored events in Settings from configuration lines.
// The three handlers accept an event as a decimal number or as one letter from a to f, and refuse
// what is outside 1 to NumEvents. Titles and group lists are allocated here and handed to Settings
// once the line has passed its checks.
static int IsDigit(char c) { return c >= '0' && c <= '9'; }

// 10-15 for a-f / A-F, else 0.
static int EvtLetter(char c)
{
    int h = HexDigit(c);
    // 0 can stand for "no letter" because event numbers start at 1.
    return h >= 10 ? h : 0;
}

int CfEvent(const char* line, const char* value)
{
    static const char BadNum[] = "%s: event number not 1 through 15: %s\n";
    const char* p = value;
    while (*p == ' ')
        p++;
    int evt = -1;
    if (IsDigit(*p)) {
        // the number runs to the ',' with blanks among its digits ignored
        int digits;
        evt = (int)ScanSpaced(p, &p, NumEvents, &digits);
        // Anything but a comma after the number spoils it: "12x,Lunch" is refused, not taken as
        // event 12.
        if (*p && *p != ',') {
            evt = -1;
            while (*p && *p != ',')
                p++;
        }
    } else if (EvtLetter(*p) && p[1] == ',') {
        // A letter counts only with the comma right behind it: "a,Snack" names event 10, while
        // "ab,Snack" leaves evt at -1.
        evt = EvtLetter(*p);
        p++;
    }
    if (evt < 1 || evt > NumEvents)
        return CfRefuse(BadNum, line);
    if (*p != ',')
        return CfRefuse("%s: format error: %s\n", line);
    // The first title stays; a second one for the same event is refused with both shown.
    if (Settings.EvtTitle[evt]) {
        fprintf(stderr, "%s: duplicate event title; previous: %s\n", ProgName,
                Printable(Settings.EvtTitle[evt]).c_str());
        fprintf(stderr, "%s: duplicate event title; proposed: %s\n", ProgName,
                Printable(p).c_str());
        return 0;
    }
    char* title = strdup(p + 1);
    if (!title)
        return CfRefuse("%s: no space for: %s\n", line);
    Settings.EvtTitle[evt] = title;
    return 1;
}

// Once the first node exists, a refusal has to go through here or free the list itself, or the
// nodes leak.
static int GroupErr(EvtNode* list, const char* fmt, const char* line)
{
    FreeEvtList(list);
    return CfRefuse(fmt, line);
}

int CfEvtgrp(const char* line, const char* value)
{
    EvtNode* list = nullptr;
    // tail points at the link to fill next, so members keep the order typed and the first needs no
    // special case. "1 2 a,Meals" gives 1, 2, 10 and the title "Meals".
    EvtNode** tail = &list;
    const char* p = value;
    for (;;) {
        while (*p == ' ')
            p++;
        if (*p == 0 || *p == ',')
            break;
        int evt = 0;
        if (IsDigit(*p))
            evt = (int)ScanNum(p, &p, NumEvents);
        else if (EvtLetter(*p))
            evt = EvtLetter(*p++);
        if (evt < 1 || evt > NumEvents)
            return GroupErr(list, "%s: event group number not 1-9, 10-15, or a-f: %s\n", line);
        if (*p && *p != ',' && *p != ' ')
            return GroupErr(list, "%s: event group list separator not a space: %s\n", line);
        EvtNode* n = (EvtNode*)malloc(sizeof *n);
        if (!n) {
            fprintf(stderr, "%s: no space for event group member: %s\n", ProgName,
                    Printable(line).c_str());
            PlatExit(1);
        }
        n->evt = (int16_t)evt;
        n->next = nullptr;
        *tail = n;
        tail = &n->next;
    }
    // An empty list must not be stored: a null members pointer is what marks a slot as free.
    if (!list)
        return CfRefuse("%s: no events in group: %s\n", line);
    int slot = 0;
    while (slot < NumGroups && Settings.EvtGroups[slot].members)
        slot++;
    if (slot == NumGroups) {
        FreeEvtList(list);
        fprintf(stderr, "%s: %d event groups already defined: %s\n", ProgName, NumGroups,
                Printable(line).c_str());
        return 0;
    }
    // Stays null without a comma; a comma with nothing after it gives an empty title.
    char* title = nullptr;
    if (*p == ',') {
        title = strdup(p + 1);
        if (!title) {
            fprintf(stderr, "%s: no space for event group title: %s\n", ProgName,
                    Printable(line).c_str());
            PlatExit(1);
        }
    }
    Settings.EvtGroups[slot].members = list;
    Settings.EvtGroups[slot].title = title;
    return 1;
}

int CfIgnore(const char* line, const char* value)
{
    const char* p = value;
    int count = 0;
    for (;;) {
        while (*p == ' ' || *p == ',')
            p++;
        if (*p == 0)
            break;
        int evt = 0;
        if (IsDigit(*p)) {
            evt = (int)ScanNum(p, &p, NumEvents);
            // "3x4" therefore marks 3 and 4. Stepping over the terminator would read past the end
            // of the value.
            if (*p) // the separator, whatever it is, but never the end
                p++;
        } else if (EvtLetter(*p)) {
            evt = EvtLetter(*p++);
        }
        if (evt < 1 || evt > NumEvents)
            return CfRefuse("%s: ignore-event number not 1-9, 10-15, a-f: %s\n", line);
        Settings.IgnoreList[evt] = 1;
        count++;
    }
    if (count == 0)
        return CfRefuse("%s: no ignore-event numbers: %s\n", line);
    // Copied only when the whole line has passed; it takes in the marks of earlier lines too,
    // since IgnoreList is never cleared here.
    memcpy(Settings.CfIgnore, Settings.IgnoreList, sizeof Settings.CfIgnore);
    return 1;
}
