// The PC text console: an 80x25 colour text screen of character+attribute
// cells, kept for every backend. Two backends sit behind these calls: the user's
// terminal (ncurses) and an in-memory screen for the tests (memconsole.h).
#pragma once
#include "platform/keybuf.h"

enum {
    ModeC80 = 3, // 80-column colour text
    ModeHost = 255
}; // the host's own text screen, smaller than 80x25

struct ConState {
    int mode;   // text mode number (3 when an 80x25 region could be had)
    int height; // rows
    int width;  // columns
    int attr;   // current attribute: foreground bits 0-3, background 4-6
};

// Backend selection. ConOpenTerminal returns 0, or -1 with a reason in *why
// when the terminal cannot be used (stdout not a tty, unknown terminal).
int ConOpenTerminal(const char** why);
void ConUseMemory(int rows, int cols); // the tests' screen
void ConClose();                       // puts the terminal back as found
bool ConIsOpen();

void ConGetState(ConState* st);
// After the host window changed size: the screen takes the new size (mode
// 3 when it holds 80x25, else the window's own), blank, and the result is
// true; false when nothing changed. Until then the old screen is repainted.
bool ConFollowResize();
// The host window changed size and the screen has not taken it yet.
bool ConResizePending();
int ConSetMode(int mode);       // 0 done, -1 the mode cannot be had
void ConClear();                // blanks in the current attribute, cursor home
void ConGoto(int row, int col); // 1-based
void ConSetAttr(int attr);
int ConGetAttr();
// A byte 0-255 at the cursor; wraps at the right edge. In mode 3 the last
// row scrolls; a smaller screen never scrolls: its bottom-right cell is
// never written and a line feed on the last row stays on it.
void ConPutc(int ch);
void ConPuts(const char* text);
void ConPrintf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void ConCursor(bool visible);
void ConBell();
void ConFlush(); // show what was written
// The cell at (row, col), 1-based, as the program last wrote it.
unsigned char ConCellChar(int row, int col);
int ConCellAttr(int row, int col);
// After ConClose: ends the host terminal's current line, as the PC's last
// line feed at the bottom right did (nothing on the memory console).
void ConHostNewline();

// The keyboard is the PC's key buffer (keybuf.h), read by ConKbhit and
// ConGetch (idle.h); the console's backend feeds it.

// Inside the platform: the open backend (nullptr none), a repaint of every
// kept cell (the text screen as it was, after a picture covered it), and
// the look at the host window's size after the backend was asked for a
// key: a change is painted at once and waits for ConFollowResize.
struct ConBackend;
ConBackend* ConCurrent();
void ConRepaint();
void ConNoteSize();
