// Start-up reading of the configuration, options and title until the real
// ones land: nothing to read, nothing to expand.
#include "shell/config.h"
#include "shell/options.h"
#include "graph/title.h"
#include "shell/settings.h"
#include <cstring>

char TitleExp[67];
char TitleErr[64];

int ReadCf() { return 1; }
void ProcOpts(int, char**, int) {}
void Usage() {}
int ExpandTitle() { strcpy(TitleExp, Settings.GraphTitle); return 0; }
