// The screen graph.
#pragma once

// Shows the rows of the graph DrawGraph prepared.
void ShowScreenGraph();
// The message for a display that cannot show the graph.
void ShowNoVga();
