// The in-memory console backend: no host screen at all; the cells live in
// console.cpp, keys come from the tests' script.
#include "platform/memconsole.h"
#include "platform/conbackend.h"

namespace {

std::function<int()> KeySource;
std::function<void(int)> IdleHook;
int Bells = 0;

struct MemBackend : ConBackend {
    int rows, cols;
    MemBackend(int r, int c) : rows(r), cols(c) {}
    int Rows() override { return rows; }
    int Cols() override { return cols; }
    void Cell(int, int, unsigned char, int) override {}
    void Cursor(int, int, bool) override {}
    void Bell() override { Bells++; }
    void Flush() override {}
    int ReadKey() override { return KeySource ? KeySource() : -1; }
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
    return new MemBackend(rows, cols);
}

void MemConKeys(std::function<int()> source) { KeySource = std::move(source); }
void MemConOnIdle(std::function<void(int)> hook) { IdleHook = std::move(hook); }
int MemConBells() { return Bells; }
