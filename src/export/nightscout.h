// What each reading becomes in Nightscout, its JSON item, and the times
// that keep every one of them there: Nightscout keeps one entry per date
// and type and one treatment per created_at and eventType, and the meters
// record minutes only, so readings of one minute that would share such a
// key are told apart by their seconds.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "export/when.h"
#include "reading/reading.h"

enum NsKind { NsLeftOut, NsEntry, NsCorrection, NsNote, NsCarbs, NsKinds };

// Glucose readings are entries. Regular insulin (type 0), the Bolus type
// (8) and bolus records are correction boluses, the only treatments with
// insulin, which Nightscout counts as rapid-acting; every other insulin
// type is a note. Carbohydrate records are carb corrections. Check, error
// and HIGH readings are left out. A reading set aside (a flag on it) keeps
// its kind: it is fed to the seconds rule like the others, so that setting
// it aside moves no other reading, and its items are written by no one.
int NsKindOf(const Reading& r);
// The eventType of a treatment kind: "Correction Bolus", "Note",
// "Carb Correction".
const char* NsEventType(int kind);
// The notes of a correction bolus ("Reg.", "Bolus") or a note ("NPH 12 U").
std::string NsNotes(const Reading& r);

// The JSON object of r at time t (an entry or a treatment by its kind).
std::string NsItemJson(const Reading& r, const ExportTime& t);
// The "BG Check" treatment of a glucose reading (an entry's kind) at time t:
// the value in the meter's own units ("mg/dl" or "mmol", as Nightscout
// spells them), a finger stick, entered by the program for the meter. It
// takes the entry's time, seconds and all, so that the two agree and the
// BG Checks of one minute are kept apart as the entries are.
std::string NsBgCheckJson(const Reading& r, const ExportTime& t);

// One reading (one of its copies) with the time it goes to Nightscout at.
struct NsItem {
    Reading r;
    int copy = 0; // which of r.times, from 0, the oldest first
    int kind = NsLeftOut;
    ExportTime at;   // the seconds rule applied
    int64_t day = 0; // the local day of the reading's own time
    size_t tag = 0;  // the caller's
};

// The seconds rule over readings fed in time order (per meter; several
// meters may come interleaved): those of one meter, minute and kind get
// seconds 0, 1, 2, ... in the order fed, the oldest first; one alone in its
// minute and kind keeps its time; only a minute of more than 60 runs on
// into the next and moves what follows. Each pending group is the current
// minute's of a meter and kind.
struct NsGroup {
    std::string serial;
    int kind = NsLeftOut;
    int64_t minute = 0;       // the instant the minute begins
    int64_t next = INT64_MIN; // the first instant of the kind still free
    std::vector<NsItem> items;
};
struct NsStream {
    std::vector<NsGroup> groups;
};

// Feeds r (every copy of it; not a left-out kind) at time t. The items
// whose time is settled, in time order, are appended to *ready.
void NsFeed(NsStream* s, const Reading& r, const ExportTime& t, size_t tag,
            std::vector<NsItem>* ready);
// The end of the readings: every item still held.
void NsFlush(NsStream* s, std::vector<NsItem>* ready);

// The document {"entries":[...],"treatments":[...]} written in parts:
// its start, each array's items, the arrays' ends.
struct NsDoc {
    bool any = false; // an item in the open array
};
std::string NsDocStart();
std::string NsDocItem(NsDoc* d, const std::string& item);
std::string NsDocEntriesEnd(NsDoc* d); // and the treatments' start
std::string NsDocEnd(NsDoc* d);

// "1 check-solution, 2 high" of counts by ReadingKind; "" when none.
std::string NsLeftText(const int* counts);
// The same with the readings set aside after them ("1 high, 2 set aside").
std::string LeftOutText(const int* counts, int setAside);
