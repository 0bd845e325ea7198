// Entries of the serial subsystem that are still being written; removed
// when the real ones land.
#include "serial/port.h"

int OpenPort() { return 0; }
void ClosePort() {}
void CommMenu() {}
int CantChgProfile(const char*) { return 0; }
void DropInput() {}
