// What a console backend offers to console.cpp, which keeps the screen's
// cells itself and hands each changed cell to the backend. Internal to
// the platform.
#pragma once

struct ConBackend {
    virtual ~ConBackend() = default;
    virtual int Rows() = 0; // the host screen's size
    virtual int Cols() = 0;
    virtual void Cell(int row, int col, unsigned char ch, int attr) = 0; // 0-based
    virtual void Cursor(int row, int col, bool visible) = 0;             // 0-based
    virtual void Bell() = 0;
    virtual void Flush() = 0;
    virtual int ReadKey() = 0;     // one PC key code (0 then scan for extended), -1 none
    virtual int PollFd() = 0;      // descriptor that wakes the idle call, -1 none
    virtual void Idle(int ms) = 0; // the backend's share of an idle call without a descriptor
    virtual void Close() = 0;      // puts the host back as found
    // The attribute the screen was just cleared in: a terminal without
    // colours shows it as plain text and every other attribute reversed.
    virtual void Plain(int attr) {}
};

ConBackend* NewTermBackend(const char** why); // nullptr when the terminal can't be used
ConBackend* NewMemBackend(int rows, int cols);
ConBackend* ConCurrent(); // the open backend, or nullptr
// From the idle call: the backend's descriptor stirred or a signal came
// (ready), so the next ConKbhit asks the backend for a key; or it looked
// and the descriptor had nothing.
void ConKeyHint(bool ready);

// For a crash handler: puts the user's terminal back (tty modes, plain
// attributes, the shell's screen or a cleared one, cursor shown) using
// write(2) and tcsetattr only, from strings prepared while the terminal
// console is open. Does nothing when it is not open, or a second time.
void TermEmergencyRestore();

// A key from somewhere other than the backend (a graphics window), in the
// PC's two-code form: an extended key is pushed as 0 and then its code.
// It is read before the backend's keys.
void ConPushKey(int code);

// Writes every kept cell to the backend again: the text screen as it was,
// after a picture covered it.
void ConRepaint();
