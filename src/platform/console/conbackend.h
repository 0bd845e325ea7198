// What a console backend offers to console.cpp, which keeps the screen's
// cells itself and hands each changed cell to the backend, and to the idle
// call, which asks it for keys. Internal to the platform.
#pragma once

struct ConBackend {
    virtual ~ConBackend() = default;
    virtual int Rows() = 0; // the host screen's size
    virtual int Cols() = 0;
    virtual void Cell(int row, int col, unsigned char ch, int attr) = 0; // 0-based
    virtual void Cursor(int row, int col, bool visible) = 0;             // 0-based
    virtual void Bell() = 0;
    virtual void Flush() = 0;
    // One PC key code typed on the host (0 then the scan code for an
    // extended key), -1 none.
    virtual int HostKey() = 0;
    virtual int PollFd() = 0;      // descriptor that wakes the idle call, -1 none
    virtual void Idle(int ms) = 0; // the backend's share of an idle call without a descriptor
    virtual void Close() = 0;      // puts the host back as found
    // The attribute the screen was just cleared in: a terminal without
    // colours shows it as plain text and every other attribute reversed.
    virtual void Plain(int attr) {}
};
