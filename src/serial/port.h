// The communications parameters, the port's opening and closing, and the
// communications menu.
#pragma once

int OpenPort();         // 1 open (or already open), 0 after a message screen
void ClosePort();       // called by ExitProg
void CommMenu();
int CantChgProfile(const char* what);
void DropInput();       // empties the receive ring
