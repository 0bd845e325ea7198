// The user's terminal beside ncurses, for pictures drawn in it: bytes
// written in order with what ncurses wrote, the terminal's replies read
// from its input before ncurses sees them, its size in pixels, and a full
// repaint of the text screen. Internal to the platform; every call does
// nothing (or fails) unless the console is on the user's terminal.
#pragma once
#include <cstddef>

bool TermRawActive();                      // the console is on a terminal
int TermRawWrite(const void* p, size_t n); // 0, or -1 when the terminal refused it
// Up to n bytes of the terminal's input, waiting at most ms for the first;
// the count, 0 when nothing came, -1 when nothing can come (hung up).
int TermRawRead(void* p, size_t n, int ms);
// The screen in pixels (0 when the terminal does not say) and in cells.
void TermRawSize(int* pxW, int* pxH, int* rows, int* cols);
void TermRawCursor(bool hidden); // hides it, or puts back what it was
// Forgets what the terminal shows and paints the whole text screen anew.
void TermRepaint();
// Counts the times the terminal's screen was cleared and painted anew
// behind the program's back (a resize): a picture on it is gone then.
unsigned TermScreenLosses();

// For the terminal console: it opened or closed; the terminal's screen
// was painted anew behind the program's back.
void TermRawOpen(bool open);
void TermRawLost();
