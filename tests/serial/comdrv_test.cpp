// The UART driver on the emulated PC: the open's checks and register
// sequence, the receive ring and its flow control, sending and closing.
#include "serialfix.h"
#include "platform/bios.h"
#include "platform/clock.h"
#include "platform/cpu.h"
#include "platform/pc.h"
#include "platform/uart/uart.h"
#include "platform/uart/uartline.h"
#include "base/settings.h"

namespace {

// Tests the serial driver against emulated UART and interrupt controller registers, with a fake
// host line behind them that feeds input and records output. The opening tests compare status
// codes, register traces, vectors and restored state; the ring tests follow the fill level and
// RTS; the sending tests measure waits on the emulated clock. Ring and sending tests share a
// fixture that opens the first port. Dummy does nothing and serves as an interrupt vector that can
// be recognised later.
void Dummy() {}

// The arguments of ComOpen in its own order, then the status expected. An irq of 0 asks for the
// port's usual line and a base of 0 for the address in the BIOS table.
struct OpenCase {
    int port, irq;
    unsigned base;
    long baud;
    int parity, stop, frame;
    int status;
};

class ComOpenChecks : public SerialTest {};

// The order is frame, stop bits, parity, baud, port, IRQ. Several cases are wrong in later checks
// too: port 9 with IRQ 6, baud 1234, parity 7 and 3 stop bits still reports the frame size of 5
// first.
TEST_F(ComOpenChecks, FailingChecksInOrderTouchNothing)
{
    const OpenCase cases[] = {
        {0, 0, 0, 1234, 0, 1, 6, ComBadFrame}, // frame size before everything
        {9, 6, 0, 1234, 7, 3, 5, ComBadFrame},
        {9, 6, 0, 1234, 7, 3, 7, ComBadStop},
        {9, 6, 0, 1234, 7, 2, 8, ComBadParity},
        {9, 6, 0, 1234, 2, 2, 8, ComBadBaud},
        {0, 0, 0, 4800, 0, 1, 8, ComBadBaud},
        {9, 6, 0, 300, 2, 2, 8, ComNoPort},
        {-1, 0, 0, 9600, 0, 1, 8, ComNoPort},
        {2, 6, 0, 9600, 0, 1, 8, ComNoPort}, // no COM3 in the BIOS table
        {0, 6, 0, 9600, 0, 1, 8, ComBadIrq},
        {0, 2, 0, 9600, 0, 1, 8, ComBadIrq},
        {1, 8, 0, 9600, 0, 1, 8, ComBadIrq},
    };
    // The vector that IRQ 4 uses is given a known value, so an open that failed after installing
    // its handler would be noticed.
    SetVect(0x0c, Dummy);
    for (const OpenCase& c : cases) {
        TraceOn();
        EXPECT_EQ(ComOpen(c.port, c.irq, c.base, c.baud, c.parity, c.stop, c.frame), c.status)
            << "port " << c.port << " irq " << c.irq << " baud " << c.baud << " frame " << c.frame;
        EXPECT_TRUE(Trace.empty());
        EXPECT_FALSE(ComPort.IsOpen);
        EXPECT_EQ(GetVect(0x0c), Dummy);
        EXPECT_EQ(Fake.opens, 0);
    }
}

// IRQ n arrives at vector 8 + n, so IRQ 4 is 0x0c and IRQ 3 is 0x0b.
TEST_F(ComOpenChecks, UsualLineAndVectorForIrqZero)
{
    const struct {
        int port, irq, vector, maskBit;
    } cases[] = {
        {0, 4, 0x0c, 4},
        {1, 3, 0x0b, 3},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(ComOpen(c.port, 0, 0, 9600, 0, 1, 8), ComOk);
        EXPECT_EQ(ComPort.Vector, c.vector);
        EXPECT_EQ(ComPort.Base, ComStdBase[c.port]);
        EXPECT_EQ(GetVect(c.vector), ComIsr);
        // Opening clears just the line's own mask bit: 0xb8 becomes 0xa8 for IRQ 4 and 0xb0 for
        // IRQ 3. The second pass starts from 0xb8 again because ComClose put the mask back.
        EXPECT_EQ(inp(0x21), 0xb8 & ~(1 << c.maskBit));
        ComClose();
    }
}

TEST_F(ComOpenChecks, ExplicitAddressOpensWhereTheBiosListsNone)
{
    // The BIOS table holds one word per port, so offset 4 is the third port, and 0 means that none
    // is listed.
    EXPECT_EQ(peekw(0x40, 4), 0);
    EXPECT_EQ(ComOpen(2, 0, 0x3e8, 9600, 0, 1, 8), ComOk);
    EXPECT_EQ(ComPort.Base, 0x3e8);
    EXPECT_EQ(ComPort.Vector, 0x0c);
}

TEST_F(ComOpenChecks, RegisterSequence)
{
    TraceOn();
    ASSERT_EQ(ComOpen(1, 0, 0, 1200, 2, 2, 7), ComOk); // COM2, 7 odd 2
    TraceOff();
    const unsigned b = 0x2f8;
    // The order matters. Bit 7 of the line control register turns b + 0 and b + 1 into the
    // divisor, so it must be cleared again before the receive register is read and the interrupt
    // enable written. Old status and data are read away before the IRQ is unmasked, and the UART's
    // own interrupt comes on after that.
    const std::vector<PortAccess> want = {
        {false, 0x21, 0xb8},                                            // mask
        {false, b + 3, 0x03},                                           // LCR as the BIOS left it
        {false, b + 4, 0x00},                                           // MCR
        {false, b + 1, 0x00},                                           // IER
        {true, b + 3, 0x83},  {false, b + 0, 48},   {false, b + 1, 0},  // divisor 2400
        {true, b + 0, 96},    {true, b + 1, 0},                         // 1200
        {true, b + 3, 0x0e},                                            // 7 bits, odd, 2 stop
        {false, b + 5, 0x60}, {false, b + 0, 0x00}, {true, 0x21, 0xb0}, // IRQ 3 unmasked
        {true, b + 1, 0x01},  {true, b + 4, 0x0b},
    };
    EXPECT_EQ(Trace, want);
    EXPECT_TRUE(IntEnabled());
    ASSERT_EQ(Fake.configs.size(), 1u); // the host line hears the result once
    EXPECT_EQ(Fake.configs[0].baud, 1200);
    EXPECT_EQ(Fake.configs[0].dataBits, 7);
    EXPECT_EQ(Fake.configs[0].parity, ParOdd);
    EXPECT_EQ(Fake.configs[0].stopBits, 2);
}

TEST_F(ComOpenChecks, LineControlValues)
{
    // The low two bits give the frame size, 4 adds the second stop bit, 8 turns parity on and 0x10
    // makes it even: 7 bits, even, 2 stop is 0x02 + 0x04 + 0x18 = 0x1e.
    const struct {
        int parity, stop, frame, lcr;
    } cases[] = {
        {0, 1, 8, 0x03}, {0, 1, 7, 0x02}, {1, 1, 8, 0x1b}, {2, 1, 7, 0x0a}, {1, 2, 7, 0x1e},
    };
    const struct {
        long baud;
        int divisor;
    } rates[] = {{300, 384}, {1200, 96}, {2400, 48}, {9600, 12}};
    // The divisor is 115200 / baud, so 300 gives 384, which needs both bytes: 0x01 high and 0x80
    // low.
    for (const auto& c : cases)
        for (const auto& r : rates) {
            TraceOn();
            ASSERT_EQ(ComOpen(0, 0, 0, r.baud, c.parity, c.stop, c.frame), ComOk);
            TraceOff();
            std::vector<PortAccess> w;
            for (const PortAccess& a : Trace)
                if (a.write && a.port >= 0x3f8 && a.port <= 0x3fb)
                    w.push_back(a);
            // Stops the test before the indexing below. The five writes are line control with bit
            // 7, the divisor's low and high bytes, line control without it, and interrupt enable.
            ASSERT_EQ(w.size(), 5u);
            EXPECT_EQ(w[1].value | w[2].value << 8, r.divisor);
            EXPECT_EQ(w[3].value, c.lcr);
            EXPECT_EQ(w[4].value, 0x01); // IER
            ComClose();
        }
}

TEST_F(ComOpenChecks, CloseRestoresEverythingOnce)
{
    // a machine left in an odd state by someone else
    outp(0x3fb, 0x80 | 0x1f);
    // Bit 7 of line control was set just before, so this word goes to the divisor. The next write
    // clears the bit, and 0x3f9 is the interrupt enable register again.
    outpw(0x3f8, 0x0180);
    outp(0x3fb, 0x1f);
    outp(0x3f9, 0x02);
    outp(0x3fc, 0x01);
    outp(0x21, 0x9a);
    SetVect(0x0c, Dummy);

    ASSERT_EQ(ComOpen(0, 0, 0, 9600, 0, 1, 8), ComOk);
    // Unread input is left in the ring, so the close is tested with data still in it.
    Fake.in.assign(50, 'x');
    Pump();
    ComClose();
    EXPECT_FALSE(ComPort.IsOpen);
    EXPECT_NE(ComPort.RxBuf, nullptr);
    EXPECT_EQ(Fake.closes, 1);

    // The interrupt enable register shares its address with the divisor's high byte, so it is read
    // before bit 7 is set. Line control is put back last, which leaves the state as it was found.
    auto state = [] {
        std::vector<int> s = {inp(0x3fb), inp(0x3f9), inp(0x3fc), inp(0x21)};
        outp(0x3fb, s[0] | 0x80);
        s.push_back((int)inpw(0x3f8));
        outp(0x3fb, s[0]);
        return s;
    };
    EXPECT_EQ(state(), (std::vector<int>{0x1f, 0x02, 0x01, 0x9a, 0x0180}));
    EXPECT_EQ(GetVect(0x0c), Dummy);

    // A second close must not write the saved state again, as the registers may have a new owner
    // by then.
    TraceOn();
    ComClose();
    EXPECT_TRUE(Trace.empty());
    EXPECT_EQ(Fake.closes, 1);
}

class ComRing : public SerialTest {
  protected:
    void SetUp() override
    {
        SerialTest::SetUp();
        ASSERT_EQ(ComOpen(0, 0, 0, 9600, 0, 1, 8), ComOk);
    }
    static bool RtsOn() { return inp(0x3fc) & 0x02; }
    // Reads up to n characters and throws them away, stopping at the first status other than
    // ComOk, so ComOk means that all n were there.
    static int Take(int n)
    {
        int c = 0, st = ComOk;
        for (int i = 0; i < n && st == ComOk; i++)
            st = ComGetc(&c);
        return st;
    }
};

TEST_F(ComRing, RtsFollowsTheFillLevel)
{
    std::string sent;
    // The cast wraps after 255, so every byte value passes through the ring, zero included.
    for (int i = 0; i < 300; i++)
        sent += (char)i;
    Fake.in.assign(sent.begin(), sent.end());
    Pump();
    // the sender is held back after the 201st: nothing more is taken
    EXPECT_EQ(ComPort.RxCount, 201);
    EXPECT_FALSE(RtsOn());
    EXPECT_TRUE(ComPort.RtsDropped);
    // one read took what the host had; the rest waits in the UART's buffer
    EXPECT_EQ(Fake.reads, 1);
    EXPECT_EQ(Fake.modemSets.back(), std::make_pair(true, false));

    // RTS has a gap between its two limits: it drops at 201 unread and returns below 32. Taking
    // 169 leaves exactly 32, which is still not low enough.
    EXPECT_EQ(Take(201 - 32), ComOk);
    EXPECT_EQ(ComPort.RxCount, 32);
    EXPECT_FALSE(RtsOn());
    // While RTS is off even a pump brings nothing in.
    Pump();
    EXPECT_EQ(ComPort.RxCount, 32);
    EXPECT_EQ(Take(1), ComOk);
    EXPECT_EQ(ComPort.RxCount, 31);
    EXPECT_TRUE(RtsOn());
    EXPECT_EQ(Fake.modemSets.back(), std::make_pair(true, true));

    // the rest comes in order, nothing lost
    std::string got;
    // Take discarded the first 170 characters, so they are filled in from the original before the
    // rest is compared.
    for (int i = 0; i < 201 - 31; i++)
        got += sent[i];
    int c;
    for (;;) {
        // No pump is called in this loop: the 99 characters held back after the 201st have to come
        // in while ComGetc is being called.
        int st = ComGetc(&c);
        if (st == ComNoChar)
            break;
        ASSERT_EQ(st, ComOk);
        got += (char)c;
    }
    EXPECT_EQ(got, sent);
    EXPECT_FALSE(ComPort.Overrun);
}

TEST_F(ComRing, OverflowUntilDropInput)
{
    // a sender that ignores RTS
    for (int i = 0; i < 256; i++)
        UartWire(0x3f8, 'a');
    EXPECT_EQ(ComPort.RxCount, 256);
    // One place is free again, so 'b' fits and 'c' is the one too many.
    EXPECT_EQ(Take(1), ComOk);
    UartWire(0x3f8, 'b');
    UartWire(0x3f8, 'c'); // the 257th unread
    EXPECT_TRUE(ComPort.Overrun);
    EXPECT_EQ(ComPort.RxCount, 256);
    int c;
    // The overflow status stays and hands out no characters, so a caller can't read on past the
    // gap without noticing.
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(ComGetc(&c), ComOverflow);
    EXPECT_EQ(ComPort.RxCount, 256);
    DropInput();
    EXPECT_EQ(ComGetc(&c), ComNoChar);
    EXPECT_TRUE(RtsOn());
    UartWire(0x3f8, 'd');
    EXPECT_EQ(ComGetc(&c), ComOk);
    EXPECT_EQ(c, 'd');
}

TEST_F(ComRing, DropInputRaisesRts)
{
    Fake.in.assign(220, 'z');
    Pump();
    EXPECT_FALSE(RtsOn());
    DropInput();
    EXPECT_TRUE(RtsOn());
    EXPECT_FALSE(ComPort.RtsDropped);
    Pump();
    // RTS went off at 201, so 220 - 201 = 19 were still waiting and are not lost with the dropped
    // ones.
    EXPECT_EQ(ComPort.RxCount, 19);
}

TEST_F(ComRing, ClosedPortCalls)
{
    ComClose();
    int c;
    EXPECT_EQ(ComGetc(&c), ComNotOpen);
    EXPECT_EQ(ComPutc('a'), ComNotOpen);
    EXPECT_EQ(ComPuts("DMF"), ComNotOpen);
    EXPECT_EQ(Fake.out, "");
}

TEST_F(ComRing, InterruptsWaitForTheFlag)
{
    Fake.in.assign(5, 'q');
    // With the interrupt flag off the pump delivers nothing, but the characters stay with the
    // sender and arrive after it is on again.
    IntDisable();
    Pump();
    EXPECT_EQ(ComPort.RxCount, 0);
    IntEnable();
    Pump();
    EXPECT_EQ(ComPort.RxCount, 5);
}

class ComSend : public ComRing {};

TEST_F(ComSend, TextWithCarriageReturn)
{
    EXPECT_EQ(ComPuts("DMF"), ComOk);
    EXPECT_EQ(Fake.out, "DMF\r");
}

TEST_F(ComSend, DsrNeverAssertedTimesOut)
{
    // CTS alone is up, so the wait for DSR has to run its full 10 seconds.
    Fake.modem = ModemCTS;
    Fake.modemGets = 0;
    int64_t t0 = ClkNowUs();
    EXPECT_EQ(ComPuts("DMF"), ComTimeout);
    int64_t waited = ClkNowUs() - t0;
    EXPECT_GE(waited, 10000000);
    EXPECT_LT(waited, 10010000);
    EXPECT_EQ(Fake.out, "");
    // the modem lines asked at most 100 times a second
    EXPECT_LE(Fake.modemGets, 1002);

    // A wait of 0 skips the DSR check: the line is still down, yet the text goes out and the clock
    // does not move.
    Settings.DSRwait = 0;
    t0 = ClkNowUs();
    EXPECT_EQ(ComPuts("DMF"), ComOk);
    EXPECT_EQ(ClkNowUs(), t0);
    EXPECT_EQ(Fake.out, "DMF\r");
}

TEST_F(ComSend, WaitsForAFullTransmitter)
{
    Fake.writeBlocked = true;
    EXPECT_EQ(ComPutc('A'), ComOk); // sits in the holding register
    int64_t t0 = ClkNowUs();
    // The holding register still has 'A', so 'B' finds no room and is given up. It is missing from
    // the output below, while 'A' goes out ahead of 'C'.
    EXPECT_EQ(ComPutc('B'), ComTimeout); // the host takes nothing for 10 s
    EXPECT_GE(ClkNowUs() - t0, 10000000);
    Fake.writeBlocked = false;
    EXPECT_EQ(ComPutc('C'), ComOk);
    EXPECT_EQ(Fake.out, "AC");
}

} // namespace

namespace {

// The waits' polls (ComGetc with nothing, RxCount at 0) tell a lost line
// on the row above the prompt line, centred, and clear it once it is back.
TEST_F(ComRing, LostLineNoticeInTheWaits)
{
    const std::string notice =
        "COM1 (/dev/fake0) was disconnected; waiting for it to come back. ESC stops.";
    // The notice has 75 characters, so two blanks go in front.
    const std::string shown = std::string((80 - notice.size()) / 2, ' ') + notice;
    Fake.readErr = EIO;
    int c;
    EXPECT_EQ(ComGetc(&c), ComNoChar);
    EXPECT_EQ(TestRowTrim(24), shown);
    Fake.readErr = 0;
    // Clearing the error alone is not enough: a second passes on the emulated clock and a poll
    // follows before the line is expected back.
    ClkAdvanceUs(1000000);
    PcPoll(); // the wait's idle: the line is back
    EXPECT_EQ(RxCount(), 0);
    EXPECT_EQ(TestRowTrim(24), "");
    Fake.readErr = EIO; // and again, through RxCount
    PcPoll();
    EXPECT_EQ(RxCount(), 0);
    EXPECT_EQ(TestRowTrim(24), shown);
}

} // namespace
