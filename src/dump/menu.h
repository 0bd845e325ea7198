// The dump menu and the files it leaves open.
#pragma once

void DumpMenu();        // key D of the main menu
// 0 when the user leaves; 1 with choice 'f' (DumpOut open), 'r' (DumpIn
// open) or 's'.
int DumpMenuSel(char* choice);
void CloseDumpFiles();  // closes what is open; removes empty output files
