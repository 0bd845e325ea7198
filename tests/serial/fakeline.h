// A host line for the serial tests: bytes to hand in, what went out, the
// modem lines, and a record of what the UART asked of the host.
#pragma once
#include "platform/uart/hostline.h"
#include <cerrno>
#include <deque>
#include <string>
#include <vector>

struct FakeLineState {
    std::deque<uint8_t> in; // bytes the other side has sent
    std::string out;        // bytes written to the line
    unsigned modem = ModemDSR | ModemCTS | ModemDCD;
    int openErr = 0;           // errno for Open
    int readErr = 0;           // Read fails with -readErr once in is empty
    bool writeBlocked = false; // Write takes nothing
    int writeErr = 0;          // Write fails with -writeErr
    std::vector<LineParams> configs;
    std::vector<std::pair<bool, bool>> modemSets; // {dtr, rts}
    int opens = 0, closes = 0, reads = 0, modemGets = 0;
    bool exists[4] = {true, true, false, false};
};

extern FakeLineState Fake;

class FakeLine : public HostLine {
  public:
    int Open(std::string* err) override
    {
        Fake.opens++;
        if (Fake.openErr && err)
            *err = "fake: " + std::to_string(Fake.openErr);
        return Fake.openErr;
    }
    void Configure(const LineParams& p) override { Fake.configs.push_back(p); }
    void SetModem(bool dtr, bool rts) override { Fake.modemSets.push_back({dtr, rts}); }
    unsigned GetModem() override
    {
        Fake.modemGets++;
        return Fake.modem;
    }
    int Read(uint8_t* buf, int max) override
    {
        Fake.reads++;
        int n = 0;
        while (n < max && !Fake.in.empty()) {
            buf[n++] = Fake.in.front();
            Fake.in.pop_front();
        }
        if (n == 0 && Fake.readErr)
            return -Fake.readErr;
        return n;
    }
    int Write(const uint8_t* buf, int n) override
    {
        if (Fake.writeErr)
            return -Fake.writeErr;
        if (Fake.writeBlocked)
            return 0;
        Fake.out.append(reinterpret_cast<const char*>(buf), n);
        return n;
    }
    int PollFd() override { return -1; }
    void Close() override { Fake.closes++; }
};

// Installs the fake as every COM port's host line (COM1 and COM2 exist,
// named /dev/fake0 and /dev/fake1).
void UseFakeLines();
