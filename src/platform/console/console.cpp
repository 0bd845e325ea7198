// The console proper: the screen's cells, the cursor and the attribute,
// kept here for every backend. A screen
// smaller than 80x25 never scrolls; a resized host window is repainted at
// once and its size taken by the next screen (ConFollowResize).
#include "platform/console/console.h"
#include "platform/console/conbackend.h"
#include "platform/keybuf.h"
#include "platform/console/memconsole.h"
#include "platform/console/termconsole.h"
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct CellRec {
    unsigned char ch;
    unsigned char attr;
};

ConBackend* Back = nullptr;
bool WasTerminal = false;
ConState St = {ModeHost, 25, 80, 7};
std::vector<CellRec> Cells;
int CurRow = 0, CurCol = 0; // 0-based
bool CurVisible = true;
int HostRows = 0, HostCols = 0; // the host window's size as last seen
bool Resized = false;           // it changed since the screen took its size
void Geometry()
{
    int rows = Back->Rows(), cols = Back->Cols();
    HostRows = rows;
    HostCols = cols;
    Resized = false;
    if (St.mode == ModeC80) {
        St.height = 25;
        St.width = 80;
    } else {
        St.height = rows > 0 ? rows : 1;
        St.width = cols > 0 ? cols : 1;
    }
    Cells.assign((size_t)St.height * St.width, CellRec{' ', (unsigned char)St.attr});
    CurRow = CurCol = 0;
}

void Redraw()
{
    for (int r = 0; r < St.height; r++)
        for (int c = 0; c < St.width; c++) {
            const CellRec& x = Cells[(size_t)r * St.width + c];
            Back->Cell(r, c, x.ch, x.attr);
        }
    Back->Cursor(CurRow, CurCol, CurVisible);
}

void ScrollUp()
{
    memmove(Cells.data(), Cells.data() + St.width, sizeof(CellRec) * St.width * (St.height - 1));
    for (int c = 0; c < St.width; c++)
        Cells[(size_t)(St.height - 1) * St.width + c] = CellRec{' ', (unsigned char)St.attr};
    Redraw();
}

// On the PC's own 80x25 mode the last row scrolls the screen up; a smaller
// screen stays put, the cursor on its last row.
void NextRow()
{
    CurCol = 0;
    if (++CurRow >= St.height) {
        CurRow = St.height - 1;
        if (St.mode == ModeC80)
            ScrollUp();
    }
}

void Open(ConBackend* b, bool terminal)
{
    Back = b;
    WasTerminal = terminal;
    KbdClear(); // a new keyboard
    CurVisible = true;
    St.attr = 7;
    St.mode = (b->Rows() >= 25 && b->Cols() >= 80) ? ModeC80 : ModeHost;
    Geometry();
    b->Plain(St.attr);
    Redraw();
}

} // namespace

ConBackend* ConCurrent() { return Back; }

void ConRepaint()
{
    if (Back)
        Redraw();
}

int ConOpenTerminal(const char** why)
{
    ConClose();
    ConBackend* b = NewTermBackend(why);
    if (!b)
        return -1;
    Open(b, true);
    return 0;
}

void ConUseMemory(int rows, int cols)
{
    ConClose();
    Open(NewMemBackend(rows, cols), false);
}

void ConClose()
{
    if (!Back)
        return;
    Back->Close();
    delete Back;
    Back = nullptr;
}

bool ConIsOpen() { return Back != nullptr; }

void ConHostNewline()
{
    if (WasTerminal && !Back) {
        fputc('\n', stdout);
        fflush(stdout);
    }
}

void ConGetState(ConState* st) { *st = St; }

bool ConFollowResize()
{
    if (!Back || !Resized)
        return false;
    St.mode = (HostRows >= 25 && HostCols >= 80) ? ModeC80 : ModeHost;
    Geometry();
    Redraw();
    return true;
}

bool ConResizePending() { return Back && Resized; }

int ConSetMode(int mode)
{
    if (!Back)
        return -1;
    if (mode == ModeC80 && (Back->Rows() < 25 || Back->Cols() < 80))
        return -1;
    if (mode != ModeC80 && mode != ModeHost)
        return -1;
    St.mode = mode;
    Geometry();
    Redraw();
    return 0;
}

void ConClear()
{
    if (!Back)
        return;
    for (auto& c : Cells)
        c = CellRec{' ', (unsigned char)St.attr};
    CurRow = CurCol = 0;
    Back->Plain(St.attr);
    Redraw();
}

void ConGoto(int row, int col)
{
    if (!Back)
        return;
    CurRow = row < 1 ? 0 : row > St.height ? St.height - 1 : row - 1;
    CurCol = col < 1 ? 0 : col > St.width ? St.width - 1 : col - 1;
    Back->Cursor(CurRow, CurCol, CurVisible);
}

void ConSetAttr(int attr) { St.attr = attr & 0x7f; }
int ConGetAttr() { return St.attr; }

// CR returns to column 1, LF goes to the start of the next row, BEL sounds
// the bell; every other byte is its glyph.
void ConPutc(int ch)
{
    if (!Back)
        return;
    ch &= 0xff;
    if (ch == 7) {
        ConBell();
        return;
    }
    if (ch == 13) {
        CurCol = 0;
    } else if (ch == 10) {
        NextRow();
    } else if (St.mode != ModeC80 && CurRow == St.height - 1 && CurCol == St.width - 1) {
        // the bottom-right cell of a small screen: cut, the terminal would scroll
    } else {
        Cells[(size_t)CurRow * St.width + CurCol] =
            CellRec{(unsigned char)ch, (unsigned char)St.attr};
        Back->Cell(CurRow, CurCol, (unsigned char)ch, St.attr);
        if (++CurCol >= St.width)
            NextRow();
    }
    Back->Cursor(CurRow, CurCol, CurVisible);
}

void ConPuts(const char* text)
{
    while (*text)
        ConPutc((unsigned char)*text++);
}

void ConPrintf(const char* fmt, ...)
{
    char buf[1024];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    ConPuts(buf);
}

void ConCursor(bool visible)
{
    CurVisible = visible;
    if (Back)
        Back->Cursor(CurRow, CurCol, CurVisible);
}

void ConBell()
{
    if (Back)
        Back->Bell();
}

void ConFlush()
{
    if (Back)
        Back->Flush();
}

unsigned char ConCellChar(int row, int col)
{
    if (row < 1 || row > St.height || col < 1 || col > St.width || Cells.empty())
        return 0;
    return Cells[(size_t)(row - 1) * St.width + col - 1].ch;
}

int ConCellAttr(int row, int col)
{
    if (row < 1 || row > St.height || col < 1 || col > St.width || Cells.empty())
        return -1;
    return Cells[(size_t)(row - 1) * St.width + col - 1].attr;
}

void ConNoteSize()
{
    if (!Back || (Back->Rows() == HostRows && Back->Cols() == HostCols))
        return;
    HostRows = Back->Rows();
    HostCols = Back->Cols();
    Resized = true;
    Redraw();
    Back->Flush();
}
