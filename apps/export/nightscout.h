// What each record becomes in Nightscout, and the times that keep every
// one of them there: Nightscout keeps one entry per date and type and one
// treatment per created_at and eventType, and the meters record minutes
// only, so records of one minute that would share such a key are told
// apart by their seconds.
#pragma once
#include <string>
#include <vector>

#include "export/load.h"

enum NsKind { NsLeftOut, NsEntry, NsCorrection, NsNote, NsCarbs };

// Glucose readings are entries. Regular insulin (type 0), the Bolus type
// (8) and bolus records are correction boluses, the only treatments with
// insulin, which Nightscout counts as rapid-acting; every other insulin
// type is a note. Carbohydrate records are carb corrections. Check, error
// and HIGH readings are left out.
int NsKindOf(const ExpRec& r);

// The eventType of a treatment kind: "Correction Bolus", "Note",
// "Carb Correction".
const char* NsEventType(int kind);

// The notes of a correction bolus ("Reg.", "Bolus") or a note ("NPH 12 U").
std::string NsNotes(const ExpRec& r);

// The records as they go to Nightscout. Those of one minute and one kind
// get seconds 0, 1, 2, ... in the order the meter made them, oldest
// first: a dump lists the newest first, so the last of them in the file
// gets 0. A record alone in its minute and kind keeps its time. Only a
// minute of more than 60 runs on into the next and moves what follows.
std::vector<ExpRec> NsTimes(const ExpDump& dump);
