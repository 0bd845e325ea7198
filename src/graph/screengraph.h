// The screen graph: the graphics mode for a graph, the screen's metrics,
// the pages of rows and the keys that page through them.
#pragma once

// The graphics-active flag: set while the graphics screen is shown.
extern int GraphActive;

// Enters the graphics mode in the background and text colours: 0, or 1
// when the display cannot show it.
int GraphInit();
// Leaves the graphics mode when it is active; the text screen returns.
void GraphLeave();
// The message for a display that cannot show the graph, with the reason
// the platform gave on a row of its own.
void ShowNoVga();

struct GraphMetricsRec {
    int maxy;             // largest pixel row
    int th, cw;           // height of "H", width of "M"
    int rowh;             // height of a graph row
    int ymax;             // rows are drawn while their top lies above it
    int pageStep;         // rows moved by Page Up and Page Down
    int halfRow, halfCol; // a reading's point inside its cell
};
extern GraphMetricsRec GraphMetrics;

// Measures the metrics in the mode just entered (GraphInit).
void MeasureGraph();
// Draws the page whose first row is j.
void DrawGraphPage(int j);
// Shows the rows DrawGraph prepared, page by page, until ESC, X or x;
// then leaves the graphics mode. A page the display fails to show leaves
// it too, with the no-VGA message and the display's reason.
void ShowScreenGraph();
