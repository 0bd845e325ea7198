// The simulated meter as a host line: paced at the program's clock, line
// parameters passed on, modem lines, and attached behind COM1's UART.
#include <gtest/gtest.h>

#include <memory>

#include "platform/bios.h"
#include "platform/clock.h"
#include "platform/pc.h"
#include "platform/ports.h"
#include "platform/uart/uart.h"
#include "support/simline.h"

namespace {

std::string ReadAll(HostLine& l)
{
    std::string s;
    uint8_t buf[64];
    int n;
    while ((n = l.Read(buf, sizeof buf)) > 0)
        s.append((const char*)buf, n);
    return s;
}

TEST(SimLineAdapter, PacedAtTheProgramsClock)
{
    ClkUseFake(0);
    MeterSim m;
    SimInit(m, SimOneTouch);
    bool dsr = true;
    std::unique_ptr<HostLine> l(NewSimLine(&m, &dsr));
    std::string err;
    ASSERT_EQ(l->Open(&err), 0);
    l->Configure({9600, 8, ParNone, 1});
    EXPECT_EQ(m.lineBaud, 9600);

    EXPECT_EQ(ReadAll(*l), ""); // the first idle line starts now
    ClkAdvanceUs(3 * 1042);
    EXPECT_EQ(ReadAll(*l), "INS");
    ClkAdvanceUs(100000);
    EXPECT_EQ(ReadAll(*l), "ERT\r\n");

    const uint8_t cmd[] = "DMF\r";
    EXPECT_EQ(l->Write(cmd, 4), 4);
    ClkAdvanceUs(100000);
    EXPECT_EQ(ReadAll(*l).rfind("F \"SAT\",\"03/30/96\",", 0), 0u);
    EXPECT_EQ(m.cmdLog.back(), "DMF");

    EXPECT_EQ(l->GetModem() & (ModemDSR | ModemCTS), unsigned(ModemDSR | ModemCTS));
    dsr = false;
    EXPECT_EQ(l->GetModem() & ModemDSR, 0u);
    EXPECT_EQ(l->PollFd(), -1);

    l->Configure({2400, 8, ParNone, 1});
    ClkAdvanceUs(1000000);
    std::string g = ReadAll(*l);
    ASSERT_FALSE(g.empty());
    EXPECT_GE((unsigned char)g[0], 0x80);
    ClkUseReal();
}

TEST(SimLineAdapter, AttachedBehindComOne)
{
    ClkUseFake(0);
    MeterSim* m = SimAttach(0, SimOneTouch);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(SimAt(0), m);
    EXPECT_EQ(SimAt(1), nullptr);
    EXPECT_EQ(peekw(0x40, 0), 0x3F8);
    EXPECT_EQ(peekw(0x40, 2), 0);

    // Opened, set to 9600 8N1 with DTR and RTS on: the idle text arrives
    // at the UART.
    outp(0x3FB, 0x83);
    outp(0x3F8, 12);
    outp(0x3F9, 0);
    outp(0x3FB, 0x03);
    outp(0x3FC, 0x03);
    std::string got;
    for (int i = 0; i < 200 && got.find("\r\n") == std::string::npos; i++) {
        ClkAdvanceUs(1000);
        PcPoll();
        while (inp(0x3FD) & 1)
            got += (char)inp(0x3F8);
    }
    EXPECT_EQ(got, "INSERT\r\n");
    EXPECT_EQ(m->lineBaud, 9600);
    EXPECT_EQ(inp(0x3FE) & 0x20, 0x20); // DSR

    SimDetachAll();
    EXPECT_EQ(SimAt(0), nullptr);
    ClkUseReal();
}

} // namespace
