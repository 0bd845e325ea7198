// The record rows of a graph: the text of one selected reading and the
// Profile's carbohydrate, bolus and insulin entries made at the same
// moment (its companions).
#pragma once
#include <string>

extern const char* const InsulinNames[12];

struct CompSlot {
    bool used;
    double value;
    int evt; // the insulin type for insulin entries
};
extern CompSlot CompCarb[2], CompBolus[2], CompInsulin[2];

// Keep and put back the parsed record (DumpRecord) around a scan of the
// buffer; a second save or a restore without a save ends the program.
void SaveRec();
void RestoreRec();

// Fills the companion slots for DumpRecord from the lines of the same day,
// date and time; returns how many were found (0-2). DumpRecord is the
// same afterwards.
int FindCompanions(int strip);

// The row text of a selected line: the record and, when maxComp > 0, its
// companion entries padded to column L. *P is the reading's column for a
// Regular reading, else -1.
std::string RecordRow(const char* line, int maxComp, int* P);
