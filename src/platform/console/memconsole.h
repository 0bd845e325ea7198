// The in-memory console's hooks for the tests: where its keys come from,
// what happens when the program idles, how many bells it heard. The cells
// themselves are read with ConCellChar / ConCellAttr (console.h).
#pragma once
#include <functional>

struct ConBackend;
ConBackend* NewMemBackend(int rows, int cols); // for console.cpp

// The key source answers one PC key code, or -1 when none is waiting.
void MemConKeys(std::function<int()> source);
// Runs on each idle call of the program, with the idle's length in ms.
void MemConOnIdle(std::function<void(int ms)> hook);
int MemConBells();
// The host window changes size, as a terminal's does (seen at the next key poll).
void MemConResize(int rows, int cols);
