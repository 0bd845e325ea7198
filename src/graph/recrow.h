// The record rows of a graph: the text of one selected reading and the
// Profile's carbohydrate, bolus and insulin entries made at the same
// moment (its companions).
#pragma once
#include <string>

#include "dump/dumpline.h"

extern const char* const InsulinNames[12];

struct CompSlot {
    bool used;
    double value;
    int evt; // the insulin type for insulin entries
};
extern CompSlot CompCarb[2], CompBolus[2], CompInsulin[2];

// Fills the companion slots for rec from the dump's lines of the same
// day, date and time; returns how many were found (0-2).
int FindCompanions(const DumpRec& rec, int strip);

// The row text of a selected line: the record and, when SelMaxComp > 0, its
// companion entries padded to column L. *P is the reading's column for a
// Regular reading, else -1.
std::string RecordRow(const char* line, int SelMaxComp, int* P);
