// The fixture of the serial tests: a fresh test PC whose COM ports are fake
// host lines, and a closed driver.
#pragma once
#include "fakeline.h"
#include "platform/uart/hostfactory.h"
#include "platform/ports.h"
#include "platform/pc.h"
#include "serial/port.h"
#include "support/testcon.h"
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

struct PortAccess {
    bool write;
    unsigned port;
    int value;
    bool operator==(const PortAccess&) const = default;
};

extern std::vector<PortAccess> Trace;
void TraceOn();
void TraceOff();

// Feeds bytes from the fake line until none are taken (a poll point).
void Pump();

class SerialTest : public testing::Test {
  protected:
    void SetUp() override
    {
        TestStart();
        Fake = FakeLineState();
        UseFakeLines();
        ResetDriver();
    }
    void TearDown() override
    {
        TraceOff();
        ComClose();
        ResetDriver();
        SetHostLineFactory(nullptr);
        PcReset();
        TestStop();
    }
    static void ResetDriver()
    {
        free(ComPort.RxBuf);
        ComPort = ComPortRec();
        PortOpened = 0;
    }
};
