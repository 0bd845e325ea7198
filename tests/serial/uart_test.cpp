// The emulated serial hardware: the 8259's gating and end-of-interrupt,
// the UART's side effects, what reaches the host line and when, and a
// host line that fails.
#include "serialfix.h"
#include "platform/bios.h"
#include "platform/clock.h"
#include "platform/cpu.h"
#include "platform/pc.h"
#include "platform/pic.h"
#include "platform/process.h"
#include "platform/uart/hoststate.h"
#include "platform/uart/uart.h"
#include "platform/uart/uartline.h"
#include "base/exitprog.h"
#include <algorithm>
#include <cstring>
#include <poll.h>

namespace {

void Dummy() {}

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
        outp(0x3f9, 0x01); // the first access takes the host line
        outp(0x3fc, 0x0b);
        outp(0x21, 0xb8 & ~0x10);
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
    EXPECT_TRUE(HostLineLost(0x3f8));
    int reads = Fake.reads;
    Pump();
    EXPECT_EQ(Fake.reads, reads); // never asked again while it is gone
    struct pollfd fds[4];
    EXPECT_EQ(PcPollFds(fds, 4), 0);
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
    ASSERT_TRUE(HostLineLost(0x3f8));
    int64_t due = PcNextDueUs();
    EXPECT_GT(due, ClkNowUs());
    EXPECT_LE(due, ClkNowUs() + 1000000);
    Fake.openErr = ENOENT; // still unplugged
    Fake.readErr = 0;
    int opens = Fake.opens;
    ClkAdvanceUs(due - 1 - ClkNowUs());
    PcPoll();
    PcPoll();
    EXPECT_EQ(Fake.opens, opens); // not before the second is up
    ClkAdvanceUs(1);
    PcPoll();
    PcPoll();
    EXPECT_EQ(Fake.opens, opens + 1); // once then, not at each poll
    EXPECT_EQ(PcNextDueUs(), due + 1000000);
    Fake.openErr = 0; // plugged in again
    Fake.configs.clear();
    Fake.modemSets.clear();
    ClkAdvanceUs(1000000);
    PcPoll();
    EXPECT_EQ(Fake.opens, opens + 2);
    EXPECT_FALSE(HostLineLost(0x3f8));
    EXPECT_EQ(PcNextDueUs(), -1);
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
    outp(0x3f9, 0x00);   // a driver's close lets the line go
    outp(0x3fc, 0x00);
    EXPECT_EQ(Fake.closes, 1);
    EXPECT_EQ(std::string(HostErrorText()), "COM1 (/dev/fake0) was disconnected");
}

class HostFailure : public SerialTest {};

// A refused device fails the open before anything of the port changed:
// the driver has only looked at the mask and at a UART that does not answer.
TEST_F(HostFailure, RefusedDeviceFailsTheOpen)
{
    Fake.openErr = EACCES;
    TraceOn();
    EXPECT_EQ(ComOpen(0, 0, 0, 9600, 0, 1, 8), ComNoPort);
    EXPECT_EQ(Trace, (std::vector<PortAccess>{
                         {false, 0x21, 0xb8}, {false, 0x3fb, 0xff}, {false, 0x3fc, 0xff}}));
    EXPECT_FALSE(ComPort.IsOpen);
    EXPECT_EQ(std::string(HostRefusal(0)), "fake: 13");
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

// The open's look at the UART finds a refused one wherever the port is
// named from: every register, the vector, the mask and the interrupt flag
// stay as they were, the host hears nothing and is not asked again.
TEST_F(HostFailure, ProbeOfARefusedDeviceChangesNothing)
{
    const struct {
        const char* what;
        int port;
        unsigned base;
        int err;
        const char* why;
    } cases[] = {
        {"COM1 from the BIOS table", 0, 0, EACCES, "fake: 13"},
        {"COM2 at its address", 1, 0x2f8, EBUSY, "fake: 16"},
        {"COM2's address for COM1", 0, 0x2f8, ENOENT, "fake: 2"},
    };
    for (const auto& c : cases) {
        Fake = FakeLineState();
        UseFakeLines();
        SetVect(0x0b, Dummy);
        SetVect(0x0c, Dummy);
        outp(0x21, 0x9a);
        Fake.openErr = c.err;
        const Uart& u = Uarts[c.base == 0x2f8 ? 1 : 0];
        auto regs = [&u] { return std::vector<int>{u.lcr, u.dl, u.ier, u.mcr, u.scr}; };
        std::vector<int> before = regs();
        for (int attempt = 0; attempt < 2; attempt++) {
            TraceOn();
            EXPECT_EQ(ComOpen(c.port, 0, c.base, 9600, 0, 1, 8), ComNoPort) << c.what;
            TraceOff();
            EXPECT_TRUE(std::none_of(Trace.begin(), Trace.end(), [](const PortAccess& a) {
                return a.write;
            })) << c.what;
        }
        EXPECT_EQ(regs(), before) << c.what;
        EXPECT_EQ(GetVect(0x0b), Dummy) << c.what;
        EXPECT_EQ(GetVect(0x0c), Dummy) << c.what;
        EXPECT_EQ(inp(0x21), 0x9a) << c.what;
        EXPECT_TRUE(IntEnabled()) << c.what;
        EXPECT_FALSE(ComPort.IsOpen) << c.what;
        EXPECT_EQ(Fake.opens, 1) << c.what;
        EXPECT_TRUE(Fake.configs.empty() && Fake.modemSets.empty()) << c.what;
        EXPECT_EQ(std::string(HostRefusal(c.port)), c.why) << c.what;
    }
}

// A write of FCR's receive clear throws away what the host holds for the
// program, unless RTS holds the sender back: then it is what comes next.
TEST_F(UartTest, FifoClearDropsWhatTheHostHolds)
{
    const struct {
        int mcr;
        int calls;
    } cases[] = {{0x0b, 1}, {0x09, 3}};
    for (const auto& c : cases) {
        Calls = 0;
        outp(0x21, 0xb8); // the bytes wait in the UART
        outp(0x3fc, c.mcr);
        Fake.in.assign({'a', 'b', 'c'});
        Pump();
        outp(0x3fa, 0x02);
        outp(0x3fc, 0x0b);
        outp(0x21, 0xa8);
        Pump();
        EXPECT_EQ(Calls, c.calls) << "MCR " << c.mcr;
        EXPECT_TRUE(Fake.in.empty());
    }
}

// The UART lets its host line go at a driver's close (OUT2 off with the
// receive interrupt off, after OUT2 was on) and takes it again at the next
// access; anything else keeps it.
TEST_F(HostFailure, LineLetGoAtTheClose)
{
    const struct {
        const char* what;
        bool armed;
        std::vector<std::pair<unsigned, int>> writes;
        bool letGo;
    } cases[] = {
        {"a close", true, {{0x3f9, 0x00}, {0x3fc, 0x00}}, true},
        {"a close that leaves DTR and THRE's interrupt",
         true,
         {{0x3f9, 0x02}, {0x3fc, 0x01}},
         true},
        {"OUT2 off, receive interrupt on", true, {{0x3fc, 0x03}}, false},
        {"receive interrupt off, OUT2 on", true, {{0x3f9, 0x00}}, false},
        {"polled use: OUT2 never on", false, {{0x3fc, 0x03}, {0x3fc, 0x00}}, false},
    };
    for (const auto& c : cases) {
        UseFakeLines(); // the last case's line let go
        Fake = FakeLineState();
        outp(0x3fb, 0x1a);
        if (c.armed) {
            outp(0x3f9, 0x01);
            outp(0x3fc, 0x0b);
        }
        for (const auto& w : c.writes)
            outp(w.first, w.second);
        EXPECT_EQ(Fake.closes, c.letGo ? 1 : 0) << c.what;
        EXPECT_EQ(inp(0x3fb), 0x1a) << c.what; // the registers stay the program's
        EXPECT_EQ(Fake.opens, c.letGo ? 2 : 1) << c.what;
    }
}

} // namespace
