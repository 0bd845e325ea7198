// The graph menu: the record-selection choices, the title, and the graph
// on the screen or into a file.
#pragma once

// Key G of the dump menu; returns when the user leaves (ESC, X).
void GraphMenu();
