// Entries of the dump subsystem that are still being written; removed
// when the real ones land.
#include "dump/menu.h"

void DumpMenu() {}
