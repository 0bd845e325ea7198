// Entries of the graph subsystem that are still being written; removed
// when the real ones land.
#include "graph/screen_close.h"

void CloseGraphScreen() {}
