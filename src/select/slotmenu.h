// The menu that the event filters, the event groups and the time ranges
// share: the slots in use listed under a heading, the commands below them,
// a slot put in use by typing its number, ESC or X to leave.
#pragma once

struct SlotMenuDef {
    int first, last;        // the slots' numbers, as the menu shows them
    int col;                // of the heading, the slots and the commands
    const char* heading;    // above the slots while any is in use
    const char* deleteText; // key D's line while any slot is in use; nullptr: no D
    const char* newText;    // key N's line
    const char* stopFmt;    // key S's line, with the number of the slot in use
    bool meterType;         // the meter type on row 1
    bool freeSlotRings;     // the number of a free slot rings (else it is passed over)
    bool (*inUse)(int n);
    int (*current)(); // the slot in use, -1 when none
    // Writes slot n from row *row on, after mark ('>' for the slot in use).
    void (*show)(int n, char mark, int col, int* row);
    int (*slotOf)(int key); // the slot number a key types, -1 for any other key
    void (*use)(int n);
    void (*remove)(int entryRow);           // key D
    void (*define)(int entryRow, int used); // key N; used: the slots in use
    bool (*stop)();                         // key S; false when none was in use
};

// Shows the menu and runs its keys until ESC or X.
void SlotMenu(const SlotMenuDef& m);
