// Entries of subsystems that are still being written; each owner removes
// its entry here when its own file defines it.
#include "serial/port.h"
#include "meter/menus.h"
#include "dump/menu.h"
#include "graph/screen_close.h"

int OpenPort() { return 0; }
void ClosePort() {}
void CommMenu() {}
int CantChgProfile(const char*) { return 0; }
void StatusMenu() {}
void DateTimeMenu() {}
void ZeroDatalog() {}
void ClearStatus() {}
void DumpMenu() {}
void CloseDumpFiles() {}
void CloseGraphScreen() {}
