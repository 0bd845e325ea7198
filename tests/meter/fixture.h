// Common set-up of the meter scenario tests: a fresh test PC with COM1
// closed, and helpers to press ESC after a stretch of fake time.
#pragma once
#include "scriptline.h"
#include "support/testcon.h"
#include <gtest/gtest.h>

// Starts the test PC; the port is closed so the next meter operation opens it.
void MeterTestStart();
void MeterTestStop();

// Queues ESC once the fake clock has moved on by us from now.
void EscAfterUs(long long us);

// Runs f until the program waits for a key the script lacks (or f returns);
// true when it stopped on such a wait.
template <class F>
bool RunUntilStall(F f)
{
    return TestRunUntilStall(f);
}

struct PeerTest : ::testing::Test {
    ScriptPeer* peer = nullptr;
    void SetUp() override;
    void TearDown() override { MeterTestStop(); }
};
