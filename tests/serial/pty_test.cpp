// The driver over a real pty pair, the way the program runs it: GLYTAB_COM1
// names the pty, the default host line factory opens it.
#include "serialfix.h"
#include "platform/uart/hostfactory.h"
#include "platform/bios.h"
#include "platform/clock.h"
#include "platform/pc.h"
#include "platform/idle.h"
#include "platform/uart/ttyline.h"
#include "platform/uart/hoststate.h"
#include "platform/uart/uart.h"
#include "support/ptypair.h"
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

class PtyTest : public SerialTest {
  protected:
    void SetUp() override
    {
        SerialTest::SetUp();
        PtyPair pty = OpenPtyPair();
        master = pty.master;
        ASSERT_GE(master, 0);
        slave = pty.slave;
        setenv("GLYTAB_COM1", slave.c_str(), 1);
        SetHostLineFactory(nullptr);
        PcReset();
    }
    void TearDown() override
    {
        ComClose();
        unsetenv("GLYTAB_COM1");
        if (master >= 0)
            close(master);
        if (!linkDir.empty()) {
            unlink((linkDir + "/meter").c_str());
            rmdir(linkDir.c_str());
        }
        SerialTest::TearDown();
    }
    // A wait with nothing in the ring: sleep until the line has bytes, or
    // move the tests' clock to when the next block is due.
    static void Idle()
    {
        struct pollfd fds[4];
        int n = PcPollFds(fds, 4);
        int64_t due = PcNextDueUs();
        if (due >= 0) {
            ClkAdvanceUs(std::max<int64_t>(0, due - ClkNowUs()));
        } else if (poll(fds, n, 100) > 0) {
            PcPollDone(fds, n);
        }
        PcPoll();
    }
    // GLYTAB_COM1 as a link to the pty, which a test may take away: a
    // closed pty's number soon belongs to another test's pty.
    std::string UseLink()
    {
        char tmpl[] = "/tmp/glytab-ptyXXXXXX";
        EXPECT_TRUE(mkdtemp(tmpl));
        linkDir = tmpl;
        std::string link = linkDir + "/meter";
        EXPECT_EQ(symlink(slave.c_str(), link.c_str()), 0);
        setenv("GLYTAB_COM1", link.c_str(), 1);
        SetHostLineFactory(nullptr);
        PcReset();
        return link;
    }
    int master = -1;
    std::string slave;
    std::string linkDir;
};

TEST_F(PtyTest, TextGoesOutWithCarriageReturnOnly)
{
    EXPECT_EQ(peekw(0x40, 0), 0x3f8);
    ASSERT_EQ(ComOpen(0, 0, 0, 9600, 0, 1, 8), ComOk);
    EXPECT_EQ(*HostErrorText(), 0) << HostErrorText();
    ASSERT_EQ(ComPuts("DMF"), ComOk);
    ASSERT_EQ(ComPuts("DM?"), ComOk);
    std::string got;
    char buf[64];
    for (int tries = 0; tries < 100 && got.size() < 8; tries++) {
        struct pollfd p = {master, POLLIN, 0};
        if (poll(&p, 1, 20) == 1) {
            ssize_t n = read(master, buf, sizeof buf);
            if (n > 0)
                got.append(buf, n);
        }
    }
    EXPECT_EQ(got, "DMF\rDM?\r");
}

TEST_F(PtyTest, FastSenderSlowReaderLosesNothing)
{
    ASSERT_EQ(ComOpen(0, 0, 0, 9600, 0, 1, 8), ComOk);
    std::string sent;
    for (int i = 0; i < 10000; i++)
        sent += (char)((i * 7 + i / 256) & 0xff);
    std::thread writer([&] {
        size_t off = 0;
        while (off < sent.size()) {
            ssize_t n = write(master, sent.data() + off, sent.size() - off);
            if (n <= 0)
                break;
            off += n;
        }
    });
    static int drops;
    drops = 0;
    PortSetTrace([](bool w, unsigned port, int v) {
        if (w && port == 0x3fc && v == 0x09)
            drops++;
    });
    std::string got;
    int maxHeld = 0, idleRounds = 0;
    while (got.size() < sent.size() && idleRounds < 50) {
        int c;
        int st = ComGetc(&c);
        if (st == ComNoChar) {
            Idle();
            idleRounds++;
            continue;
        }
        ASSERT_EQ(st, ComOk);
        idleRounds = 0;
        got += (char)c;
        PcPoll(); // the handler keeps filling meanwhile
        maxHeld = std::max<int>(maxHeld, ComPort.RxCount);
    }
    writer.join();
    PortSetTrace(nullptr);
    EXPECT_EQ(got.size(), sent.size());
    EXPECT_TRUE(got == sent) << "bytes out of order or changed";
    EXPECT_FALSE(ComPort.Overrun);
    EXPECT_GE(drops, 2);
    EXPECT_LE(maxHeld, 201);
}

TEST_F(PtyTest, SettingsPutBackAtClose)
{
    struct termios before, during, after;
    ASSERT_EQ(tcgetattr(master, &before), 0);
    ASSERT_EQ(ComOpen(0, 0, 0, 1200, 0, 1, 8), ComOk);
    ASSERT_EQ(tcgetattr(master, &during), 0);
    EXPECT_EQ(cfgetospeed(&during), (speed_t)B1200);
    EXPECT_EQ(during.c_lflag & ECHO, 0u);
    ComClose();
    ASSERT_EQ(tcgetattr(master, &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before));
}

TEST_F(PtyTest, PeerGoneStopsTheLine)
{
    std::string link = UseLink();
    ASSERT_EQ(ComOpen(0, 0, 0, 9600, 0, 1, 8), ComOk);
    close(master);
    master = -1;
    unlink(link.c_str());
    // at a menu nobody reads the line: the idle call still sees it go
    DropInput();
    PlatIdle();
    EXPECT_EQ(std::string(HostErrorText()), "COM1 (" + link + ") was disconnected");
    EXPECT_TRUE(HostLineLost(0x3f8));
    struct pollfd fds[4];
    EXPECT_EQ(PcPollFds(fds, 4), 0);
    EXPECT_EQ(ComPutc('A'), ComTimeout); // on the tests' clock
    int c;
    EXPECT_EQ(ComGetc(&c), ComNoChar);
}

TEST_F(PtyTest, BusyDeviceFailsTheOpen)
{
    std::unique_ptr<HostLine> other(NewTtyLine(slave));
    std::string err;
    ASSERT_EQ(other->Open(&err), 0) << err;
    EXPECT_EQ(ComOpen(0, 0, 0, 9600, 0, 1, 8), ComNoPort);
    EXPECT_EQ(std::string(HostRefusal(0)), slave + ": in use by another program");
    EXPECT_FALSE(ComPort.IsOpen);
}

// The same path is opened again once it is back: here a new pty behind a
// link, as the simulated meter makes one when it is plugged in again.
TEST_F(PtyTest, LineBackAtTheSameLinkIsReopened)
{
    std::string link = UseLink();
    ASSERT_EQ(ComOpen(0, 0, 0, 2400, 0, 1, 8), ComOk);
    close(master); // unplugged: the pty and its link go
    master = -1;
    unlink(link.c_str());
    PlatIdle(); // the idle call sees the hang-up
    ASSERT_TRUE(HostLineLost(0x3f8));
    ClkAdvanceUs(1000000);
    PcPoll();
    EXPECT_TRUE(HostLineLost(0x3f8)); // not there yet
    PtyPair pty = OpenPtyPair();
    master = pty.master;
    ASSERT_GE(master, 0);
    std::string again = pty.slave;
    ASSERT_EQ(symlink(again.c_str(), link.c_str()), 0);
    ClkAdvanceUs(1000000);
    PcPoll();
    EXPECT_FALSE(HostLineLost(0x3f8));
    struct termios t;
    ASSERT_EQ(tcgetattr(master, &t), 0);
    EXPECT_EQ(cfgetospeed(&t), (speed_t)B2400); // the registers' speed again
    ASSERT_EQ(write(master, "A", 1), 1);
    int c = 0, st = ComNoChar;
    for (int i = 0; i < 100 && st == ComNoChar; i++) {
        Idle();
        st = ComGetc(&c);
    }
    EXPECT_EQ(st, ComOk);
    EXPECT_EQ(c, 'A');
}

TEST_F(PtyTest, NoDeviceNoPort)
{
    setenv("GLYTAB_COM1", "/dev/glytab-no-such-tty", 1);
    SetHostLineFactory(nullptr);
    PcReset();
    EXPECT_EQ(peekw(0x40, 0), 0);
    EXPECT_EQ(ComOpen(0, 0, 0, 9600, 0, 1, 8), ComNoPort);
}

} // namespace
