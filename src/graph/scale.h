// The graph's value scale: the axis, the value of one character column,
// the columns of the gmin and gmax levels, and the scale and tick lines.
// Columns count from 0 at the left of a row.
#pragma once
#include <string>

struct GraphScaleRec {
    int L0;             // base label width: 32 on the Profile, else 31
    int L;              // label width; the graph columns start here
    int compStart;      // where companion entries begin (L0 - 2)
    int columns;        // screen width, at most 80
    double lo, hi;      // axis ends
    double step;        // value of one column, at least 0.1
    int colMin, colMax; // columns of the gmin and gmax levels
    bool minShown;      // the level is given (not 0) and its column lies
    bool maxShown;      //   between L and columns - 2
    const char* units;  // "mmol/L" or "mg/dL"
};

extern GraphScaleRec GraphScale;

// Sets the unit defaults of gmin and gmax when no level was configured,
// then the axis from them and the Regular readings' min and max (CatStats).
// L0 and L must be set.
void MakeScale(bool mmol);
int ValueCol(double v);
std::string ScaleLine(); // row 7
std::string TickLine();  // row 8
