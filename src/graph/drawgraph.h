// DrawGraph: selects the records to graph from the dump buffer, builds the
// statistics and the scale, then shows the graph on the screen or writes
// it to the graph file.
#pragma once
#include <string>

enum GraphMode { GraphToScreen = 0, GraphToFile = 1 };

// The selected dump lines (texts of the DumpBuffer), in buffer order.
extern const char* SelList[];
extern int SelCount;
extern int SelMaxComp; // most companion entries of a selected reading (0-2)
extern bool SelMmol;   // the dump holds decimal-form readings

// In file mode the caller has opened GraphOut; DrawGraph closes it.
void DrawGraph(GraphMode mode);

// The selection walk alone (and the statistics of what it selected). In
// screen mode the graphics mode is left around each bad-line message and
// entered again after it. 1 when it met a bad line (the graph is then
// neither drawn nor written), 2 when the user answered a bad line with
// ESC, 3 when the graphics mode could not be entered again (the user has
// been told), else 0.
int SelectRecords(GraphMode mode = GraphToFile);
// SelectRecords, then the label width and the scale; its result.
int PrepareGraph(GraphMode mode = GraphToFile);
// Rows 0-8 of the graph: the title, the statistics header and the lines of
// the four categories, an empty row, the scale line and the tick line.
std::string HeadRow(int r);
