// The main menu and its meter-type cycle.
#pragma once
#include "menus/archive.h"

// The column of the version line, from the screen's width.
void SetVersionCol();
// Key M: 0 -> 1 -> 2 (when the line suits the Profile, else 0) -> 0.
int NextMeterType(int current);
// Draws the main menu and runs its keys; ends only through ExitProg. The
// dump menu archives its downloads at history (none by default).
void MainMenuLoop(const HistPlace& history = HistoryOff());
