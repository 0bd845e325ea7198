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

// Installs the fake as every COM port's host line (COM1 and COM2 exist,
// named /dev/fake0 and /dev/fake1).
void UseFakeLines();
