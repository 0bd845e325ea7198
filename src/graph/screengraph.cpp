// The screen graph. The graphics screen is not there yet, so the graph
// cannot be shown: every display answers as one without the mode.
#include "graph/screengraph.h"
#include "ui/screen.h"

void ShowNoVga()
{
    DispMsg(10, 20, "The graph function requires high resolution VGA.", 12, 20,
            "This display does not support that mode.", 0);
}

void ShowScreenGraph()
{
    ShowNoVga();
}
