// The in-memory console backend: no host screen at all; the cells live in
// console.cpp, keys come from the tests' script.
#include "platform/console/memconsole.h"
#include "platform/console/conbackend.h"

namespace {

std::function<int()> KeySource;
std::function<void(int)> IdleHook;
int Bells = 0;
int WinRows = 25, WinCols = 80; // the host window the backend pretends to have

struct MemBackend : ConBackend {
    int Rows() override { return WinRows; }
    int Cols() override { return WinCols; }
    void Cell(int, int, unsigned char, int) override {}
    void Cursor(int, int, bool) override {}
    void Bell() override { Bells++; }
    void Flush() override {}
    int HostKey() override { return KeySource ? KeySource() : -1; }
    int PollFd() override { return -1; }
    void Idle(int ms) override
    {
        if (IdleHook)
            IdleHook(ms);
    }
    void Close() override {}
};

} // namespace

ConBackend* NewMemBackend(int rows, int cols)
{
    Bells = 0;
    WinRows = rows;
    WinCols = cols;
    return new MemBackend;
}

void MemConKeys(std::function<int()> source) { KeySource = std::move(source); }
void MemConOnIdle(std::function<void(int)> hook) { IdleHook = std::move(hook); }
int MemConBells() { return Bells; }
void MemConResize(int rows, int cols)
{
    WinRows = rows;
    WinCols = cols;
}
