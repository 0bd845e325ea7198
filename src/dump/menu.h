// The dump menu and the files it leaves open.
#pragma once

void DumpMenu();        // key D of the main menu
void CloseDumpFiles();  // closes what is open; removes empty output files
