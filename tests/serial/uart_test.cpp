// The emulated serial hardware: the 8259's gating and end-of-interrupt,
// the UART's side effects, what reaches the host line and when, and a
// host line that fails.
#include "serialfix.h"
#include "platform/bios.h"
#include "platform/clock.h"
#include "platform/cpu.h"
#include "platform/hw.h"
#include "platform/pic.h"
#include "platform/process.h"
#include "platform/uart.h"
#include "base/exitprog.h"
#include <algorithm>
#include <cstring>
#include <poll.h>

namespace {

int Calls;
bool Eoi;
int LastByte;
void Handler()
{
    Calls++;
    LastByte = inp(0x3f8);
    if (Eoi)
        outp(0x20, 0x20);
}

class UartTest : public SerialTest {
  protected:
    void SetUp() override
    {
        SerialTest::SetUp();
        Calls = 0;
        Eoi = true;
        SetVect(0x0c, Handler);
        UartAcquire(0x3f8);
        outp(0x3f9, 0x01);
        outp(0x3fc, 0x0b);
        outp(0x21, 0xb8 & ~0x10);
    }
    void TearDown() override
    {
        UartRelease(0x3f8);
        SerialTest::TearDown();
    }
};

TEST_F(UartTest, BiosTableAndUnmappedPorts)
{
    EXPECT_EQ(peekw(0x40, 0), 0x3f8);
    EXPECT_EQ(peekw(0x40, 2), 0x2f8);
    EXPECT_EQ(peekw(0x40, 4), 0);
    EXPECT_EQ(peekw(0x40, 6), 0);
    EXPECT_EQ(inp(0x3e8 + 5), 0xff); // no COM3 here
    EXPECT_EQ(inpw(0x300), 0xffffu);
    outp(0x3e8, 0x41); // goes nowhere
}

TEST_F(UartTest, InterruptNeedsFlagMaskOut2AndIer)
{
    const struct {
        const char* what;
        void (*block)();
        void (*unblock)();
    } gates[] = {
        {"flag", IntDisable, IntEnable},
        {"mask", [] { outp(0x21, 0xb8); }, [] { outp(0x21, 0xa8); }},
        {"OUT2", [] { outp(0x3fc, 0x03); }, [] { outp(0x3fc, 0x0b); }},
        {"IER", [] { outp(0x3f9, 0x00); }, [] { outp(0x3f9, 0x01); }},
    };
    for (const auto& g : gates) {
        Calls = 0;
        g.block();
        Fake.in.assign({'a', 'b'});
        Pump();
        EXPECT_EQ(Calls, 0) << g.what;
        EXPECT_EQ(inp(0x3fd) & 1, 1) << g.what; // data ready, held in the UART
        g.unblock();
        Pump();
        EXPECT_EQ(Calls, 2) << g.what;
        EXPECT_EQ(LastByte, 'b') << g.what;
    }
}

TEST_F(UartTest, NoEndOfInterruptHoldsTheLine)
{
    Eoi = false;
    Fake.in.assign({'a', 'b', 'c'});
    Pump();
    EXPECT_EQ(Calls, 1);
    EXPECT_EQ(PicInService(), 0x10u);
    outp(0x20, 0x20);
    Pump();
    EXPECT_EQ(Calls, 2);
}

TEST_F(UartTest, RegisterSideEffects)
{
    UartWire(0x3f8, 'x'); // taken by the handler
    EXPECT_EQ(LastByte, 'x');
    EXPECT_EQ(inp(0x3fd) & 0x01, 0);
    outp(0x21, 0xb8);
    UartWire(0x3f8, 'y');
    UartWire(0x3f8, 'z'); // over an unread one
    EXPECT_EQ(inp(0x3fd) & 0x03, 0x03);
    EXPECT_EQ(inp(0x3fd) & 0x03, 0x01); // reading LSR clears the overrun
    EXPECT_EQ(inp(0x3fa) & 0x0f, 0x04); // receive interrupt pending
    EXPECT_EQ(inp(0x3f8), 'z');         // reading RBR clears data ready
    EXPECT_EQ(inp(0x3fd) & 0x01, 0);
    // divisor latch access switches offsets 0 and 1
    outp(0x3fb, 0x83);
    outpw(0x3f8, 0x0c);
    EXPECT_EQ(inp(0x3f9), 0x00);
    outp(0x3fb, 0x03);
    EXPECT_EQ(inp(0x3f9), 0x01);
}

TEST_F(UartTest, HostHearsChangesOnly)
{
    const struct {
        int lcr, div;
        LineParams p;
    } cases[] = {
        {0x03, 12, {9600, 8, ParNone, 1}},
        {0x1a, 96, {1200, 7, ParEven, 1}},
        {0x0e, 384, {300, 7, ParOdd, 2}},
        {0x3b, 48, {2400, 8, ParSpace, 1}},
    };
    for (const auto& c : cases) {
        Fake.configs.clear();
        outp(0x3fb, 0x80);
        outpw(0x3f8, c.div);
        EXPECT_TRUE(Fake.configs.empty());
        outp(0x3fb, c.lcr);
        outp(0x3fb, c.lcr);
        ASSERT_EQ(Fake.configs.size(), 1u);
        EXPECT_EQ(Fake.configs[0].baud, c.p.baud);
        EXPECT_EQ(Fake.configs[0].dataBits, c.p.dataBits);
        EXPECT_EQ(Fake.configs[0].parity, c.p.parity);
        EXPECT_EQ(Fake.configs[0].stopBits, c.p.stopBits);
    }
    Fake.modemSets.clear();
    outp(0x3fc, 0x0b);
    outp(0x3fc, 0x09);
    outp(0x3fc, 0x09);
    outp(0x3fc, 0x01);
    outp(0x3fc, 0x0b);
    EXPECT_EQ(Fake.modemSets, (std::vector<std::pair<bool, bool>>{{true, false}, {true, true}}));
}

TEST_F(UartTest, ModemStatusFromTheHost)
{
    Fake.modem = ModemDSR | ModemCTS;
    EXPECT_EQ(inp(0x3fe), 0x30 | 0x03); // lines and their deltas
    EXPECT_EQ(inp(0x3fe), 0x30);
    Fake.modem = ModemCTS;
    EXPECT_EQ(inp(0x3fe), 0x10 | 0x02);
}

TEST_F(UartTest, LineThatGoesAwayIsClosedAtOnce)
{
    Fake.in.assign({'o', 'k'});
    Fake.readErr = EIO;
    Pump();
    EXPECT_EQ(Calls, 2);
    EXPECT_EQ(Fake.closes, 1);
    EXPECT_EQ(std::string(HostErrorText()), "COM1 (/dev/fake0) was disconnected");
    EXPECT_TRUE(UartLineLost(0x3f8));
    int reads = Fake.reads;
    Pump();
    EXPECT_EQ(Fake.reads, reads); // never asked again while it is gone
    struct pollfd fds[4];
    EXPECT_EQ(HwPollFds(fds, 4), 0);
    EXPECT_EQ(inp(0x3fd) & 0x20, 0); // nothing can be sent
    EXPECT_EQ(inp(0x3fe) & 0x20, 0);
}

// A lost line is looked for once a second, no sooner; when it opens again
// it gets the registers' speed, frame and modem lines, and bytes flow.
TEST_F(UartTest, LostLineIsLookedForOnceASecondAndReopened)
{
    outp(0x3fb, 0x80);
    outpw(0x3f8, 96);  // 1200 baud
    outp(0x3fb, 0x1a); // 7E1
    outp(0x3fc, 0x0b);
    Fake.readErr = EIO;
    Pump();
    ASSERT_TRUE(UartLineLost(0x3f8));
    int64_t due = HwNextDueUs();
    EXPECT_GT(due, ClkNowUs());
    EXPECT_LE(due, ClkNowUs() + 1000000);
    Fake.openErr = ENOENT; // still unplugged
    Fake.readErr = 0;
    int opens = Fake.opens;
    ClkAdvanceUs(due - 1 - ClkNowUs());
    HwPoll();
    HwPoll();
    EXPECT_EQ(Fake.opens, opens); // not before the second is up
    ClkAdvanceUs(1);
    HwPoll();
    HwPoll();
    EXPECT_EQ(Fake.opens, opens + 1); // once then, not at each poll
    EXPECT_EQ(HwNextDueUs(), due + 1000000);
    Fake.openErr = 0; // plugged in again
    Fake.configs.clear();
    Fake.modemSets.clear();
    ClkAdvanceUs(1000000);
    HwPoll();
    EXPECT_EQ(Fake.opens, opens + 2);
    EXPECT_FALSE(UartLineLost(0x3f8));
    EXPECT_EQ(HwNextDueUs(), -1);
    ASSERT_EQ(Fake.configs.size(), 1u);
    EXPECT_EQ(Fake.configs[0].baud, 1200);
    EXPECT_EQ(Fake.configs[0].dataBits, 7);
    EXPECT_EQ(Fake.configs[0].parity, ParEven);
    EXPECT_EQ(Fake.modemSets, (std::vector<std::pair<bool, bool>>{{true, true}}));
    Fake.in.assign({'x'});
    Pump();
    EXPECT_EQ(Calls, 1);
    outp(0x3f8, 'A');
    EXPECT_EQ(Fake.out, "A");
}

TEST_F(UartTest, LineLostAtReleaseIsClosedOnce)
{
    Fake.writeBlocked = true;
    outp(0x3f8, 'A');    // waits in the holding register
    Fake.writeErr = EIO; // and the last flush finds the line gone
    UartRelease(0x3f8);
    EXPECT_EQ(Fake.closes, 1);
    EXPECT_EQ(std::string(HostErrorText()), "COM1 (/dev/fake0) was disconnected");
}

class HostFailure : public SerialTest {};

// A refused device fails the open before anything of the port changed.
TEST_F(HostFailure, RefusedDeviceFailsTheOpen)
{
    Fake.openErr = EACCES;
    TraceOn();
    EXPECT_EQ(ComOpen(0, 0, 0, 9600, 0, 1, 8), ComNoPort);
    EXPECT_TRUE(Trace.empty());
    EXPECT_FALSE(ComPort.IsOpen);
    EXPECT_EQ(std::string(UartRefusal()), "fake: 13");
    EXPECT_EQ(std::string(HostErrorText()), "fake: 13");
}

TEST_F(HostFailure, DeviceOpenedAtTheFirstOpenOnly)
{
    EXPECT_EQ(Fake.opens, 0);
    peekw(0x40, 0);
    EXPECT_EQ(Fake.opens, 0);
    ASSERT_EQ(OpenPort(), 1);
    ASSERT_EQ(OpenPort(), 1);
    EXPECT_EQ(Fake.opens, 1);
    ClosePort();
    EXPECT_EQ(Fake.closes, 1);
}

} // namespace
