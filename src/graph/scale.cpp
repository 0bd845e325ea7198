// The value scale of a graph and its two text rows.
#include "graph/scale.h"
#include "graph/stats.h"
#include "base/settings.h"
#include "ui/screen.h"
#include <cstdio>

GraphScaleRec GraphScale;

int ValueCol(double v)
{
    // the cast drops the fraction toward zero; absurd levels are held to a
    // range the cast can take (they are never drawn)
    double c = (v - GraphScale.lo) / GraphScale.step;
    if (c > 1e6)
        c = 1e6;
    if (c < -1e6)
        c = -1e6;
    return static_cast<int>(c) + GraphScale.L;
}

// A level that is 0 was not given; one whose column falls outside the
// graph columns cannot be drawn.
static bool LevelShown(double level, int col)
{
    return level != 0.0 && col >= GraphScale.L && col <= GraphScale.columns - 2;
}

void MakeScale(bool mmol)
{
    GraphScaleRec& g = GraphScale;
    if (!Settings.levelset) {
        Settings.gmin = mmol ? 3.9 : 70.0;
        Settings.gmax = mmol ? 6.1 : 110.0;
    }
    const CatStat& reg = CatStats[0];
    g.lo = Settings.gmin < reg.min ? Settings.gmin : reg.min;
    g.hi = Settings.gmax > reg.max ? Settings.gmax : reg.max;
    g.columns = ScrInfo.width < 80 ? ScrInfo.width : 80;
    int width = g.columns - g.L - 2;
    if (width < 1)
        width = 1; // a screen no wider than the labels: one column, not a division by 0
    g.step = (g.hi - g.lo) / width;
    if (g.step < 0.1)
        g.step = 0.1;
    g.colMin = ValueCol(Settings.gmin);
    g.colMax = ValueCol(Settings.gmax);
    g.minShown = LevelShown(Settings.gmin, g.colMin);
    g.maxShown = LevelShown(Settings.gmax, g.colMax);
    g.units = mmol ? "mmol/L" : "mg/dL";
}

static void PutText(std::string& line, size_t pos, const char* text)
{
    for (; *text; text++, pos++) {
        if (line.size() <= pos)
            line.resize(pos + 1, ' ');
        line[pos] = *text;
    }
}

// Both rows are built by one walk over the axis: a number every 6 columns
// with its last digit over its '+', one '-' for every other step.
static void BuildAxis(std::string& scale, std::string& ticks)
{
    const GraphScaleRec& g = GraphScale;
    char text[64];
    snprintf(text, sizeof text, "%.3f %s per column", g.step, g.units);
    scale = text;
    if (scale.size() < static_cast<size_t>(g.L))
        scale.resize(g.L, ' ');
    ticks.assign(g.L, ' ');
    size_t np = g.L - 4;
    double v = g.lo;
    while (v < g.hi) {
        snprintf(text, sizeof text, "%5.1f", v);
        PutText(scale, np, text);
        np += 5;
        ticks += '+';
        v += g.step;
        for (int i = 0; i < 5 && v <= g.hi; i++) {
            if (i == 0)
                PutText(scale, np++, " ");
            ticks += '-';
            v += g.step;
        }
    }
}

std::string ScaleLine()
{
    std::string s, t;
    BuildAxis(s, t);
    return s;
}

std::string TickLine()
{
    std::string s, t;
    BuildAxis(s, t);
    return t;
}
