// The index of a graph's companion lines: the Profile's carbohydrate,
// bolus and insulin entries of the dump buffer by day, date and time, made
// once per graph so that finding a reading's companions does not scan the
// whole buffer for every row.
//  CompIndexOpen: from now on FindCompanions uses the index; it is built
//  at the first look-up, for each way of reading the time (seconds kept or
//  dropped). The buffer must not change until CompIndexClose.
//  CompIndexLines: the entries at rec's day, date and time, in buffer
//  order, or nullptr when the index is not open.
#pragma once
#include <cstdint>

#include "dump/dumpline.h"

struct CompLine {
    int16_t kind; // KindBolus, KindCarb, KindInsulin
    bool whole;   // the amount parsed (a '?' makes it a meter error)
    int16_t evt;
    double value;
};

void CompIndexOpen();
void CompIndexClose();
const CompLine* CompIndexLines(const DumpRec& rec, int strip, int* count);

// Opens the index for the life of a graph.
struct CompIndexScope {
    CompIndexScope() { CompIndexOpen(); }
    ~CompIndexScope() { CompIndexClose(); }
    CompIndexScope(const CompIndexScope&) = delete;
    CompIndexScope& operator=(const CompIndexScope&) = delete;
};
