// Setting the graph title from the record-selection menus.
#include "select/gtitle.h"
#include "shell/settings.h"
#include <cstdio>

void SetGraphTitle(const char* t)
{
    snprintf(Settings.GraphTitle, sizeof Settings.GraphTitle, "%s", t ? t : "");
}
