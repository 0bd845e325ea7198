// The dump menu: download, files, the screen view, and the way into the
// graph menu.
#pragma once
#include "menus/archive.h"

// Key D of the main menu. Each verified download goes into the history at
// the place the shell took from the environment; none by default.
void DumpMenu(const HistPlace& history = HistoryOff());
// 0 when the user leaves; 1 with choice 'f' (DumpOut open), 'r' (DumpIn
// open) or 's'.
int DumpMenuSel(char* choice);
