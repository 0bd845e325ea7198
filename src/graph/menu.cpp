// The graph menu (being written).
#include "graph/menu.h"

void GraphMenu() {}
