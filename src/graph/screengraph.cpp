// The screen graph on the VGA picture: entering and leaving the mode, the
// metrics, one page of rows with the level marks and the reading line,
// and the paging keys.
#include "graph/screengraph.h"
#include "graph/drawgraph.h"
#include "graph/recrow.h"
#include "graph/scale.h"
#include "platform/console/console.h"
#include "platform/vga/vga.h"
#include "base/exitprog.h"
#include "base/settings.h"
#include "ui/screen.h"
#include <cstdio>
#include <string>

GraphMetricsRec GraphMetrics;
int GraphActive = 0;

int GraphInit()
{
    VgaEnter();
    if (VgaResult() != VgaOk)
        return 1;
    VgaSetBkColor(Settings.background & 15);
    VgaSetColor(Settings.text & 15);
    GraphActive = 1;
    SetGraphPrompt(true);
    OnExit(ExitGraphics, GraphLeave);
    return 0;
}

void GraphLeave()
{
    if (!GraphActive)
        return;
    VgaLeave();
    GraphActive = 0;
    SetGraphPrompt(false);
}

void ShowNoVga()
{
    NewScreen();
    PutAt(10, 20, "The graph function requires high resolution VGA.");
    PutAt(12, 20, "This display does not support that mode.");
    // what kept the picture away, so that the user can do something about
    // it, and how to get one when there was no way at all; each cut to the
    // screen's width
    const std::string rows[] = {VgaWhy(), VgaHint()};
    for (int k = 0; k < 2; k++) {
        std::string s = rows[k];
        if ((int)s.size() > ScrInfo.width)
            s = s.substr(0, ScrInfo.width > 3 ? ScrInfo.width - 3 : 0) + "...";
        if (!s.empty())
            PutAt(14 + k, CenterCol(s.c_str()), s.c_str());
    }
    DispPrompt(PromptContinue);
    WaitKey();
}

void MeasureGraph()
{
    GraphMetricsRec& m = GraphMetrics;
    m.maxy = VgaMaxY();
    m.th = VgaTextHeight("H");
    m.cw = VgaTextWidth("M");
    m.rowh = m.th + 1;
    m.ymax = m.maxy - 2 * m.th - 4;
    m.pageStep = m.ymax / m.rowh;
    m.halfRow = (m.th + 1) / 2;
    m.halfCol = m.cw / 2;
    SetGraphPromptPlace(m.maxy, m.th);
}

static void LevelMark(int col, int y)
{
    const char mark[2] = {static_cast<char>(Settings.line), '\0'};
    VgaOutTextXY(col * 8, y, mark);
}

void DrawGraphPage(int j)
{
    const GraphMetricsRec& m = GraphMetrics;
    const GraphScaleRec& g = GraphScale;
    int prevCol = 0;
    VgaClear();
    char prompt[96];
    snprintf(prompt, sizeof prompt,
             "(%d of %d) Press ESC or X to exit; Page Up/Down; Arrow Up/Down.", j < 9 ? 1 : j - 8,
             SelCount);
    DispPrompt(prompt);
    int y = 4, prevY = 4;
    for (int i = j; y < m.ymax && i < SelCount + 9; i++, y += m.rowh) {
        VgaMoveTo(0, y);
        if (i < 9) {
            if (i != 6)
                VgaOutText(HeadRow(i).c_str());
            continue;
        }
        int P;
        VgaOutText(RecordRow(SelList[i - 9], SelMaxComp, &P).c_str());
        // a level that is not given or falls outside the graph columns
        // is not marked (GraphScale)
        if (g.minShown)
            LevelMark(g.colMin, y);
        if (g.maxShown)
            LevelMark(g.colMax, y);
        if (P >= 0) {
            if (prevCol != 0) {
                VgaMoveTo(prevCol * m.cw + m.halfCol, prevY + m.halfRow);
                VgaLineTo(P * m.cw + m.halfCol, y + m.halfRow);
            }
            prevCol = P;
            prevY = y;
        }
    }
}

void ShowScreenGraph()
{
    const int rows = SelCount + 9, step = GraphMetrics.pageStep;
    int j = 0;
    bool draw = true;
    for (;;) {
        if (draw) {
            DrawGraphPage(j);
            // shown before the key wait, so that a display that failed (a
            // full disk under the PNG pages) is told at once
            if (VgaFlush() != VgaOk) {
                GraphLeave();
                ShowNoVga();
                return;
            }
        }
        draw = true;
        KeyPress key = WaitKey();
        if (key.upper == KeyEsc || key.upper == 'X') {
            GraphLeave();
            return;
        }
        // by the code as typed: H scrolls up as the up arrow does, h does not
        switch (key.code) {
        case KeyUp:
            if (j > 0)
                j--;
            else
                draw = false;
            break;
        case KeyDown:
            if (j < rows - 1)
                j++;
            else
                draw = false;
            break;
        case KeyPgUp: j = j < step ? 0 : j - step; break;
        case KeyPgDn:
            if (j + step < rows)
                j += step;
            else
                draw = false;
            break;
        default: draw = false; break;
        }
        if (!draw)
            Bell();
    }
}
