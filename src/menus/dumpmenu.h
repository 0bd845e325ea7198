// The dump menu: download, files, the screen view, and the way into the
// graph menu.
#pragma once

void DumpMenu(); // key D of the main menu
// 0 when the user leaves; 1 with choice 'f' (DumpOut open), 'r' (DumpIn
// open) or 's'.
int DumpMenuSel(char* choice);
