// A real line (a pty) read in blocks: one read takes what has come, the
// next only after a hold that grows with the blocks, the descriptor wakes
// the idle call again once a run has ended, and what came while nobody
// read the line is gone after DropInput, as on the PC it was in the ring.
#include "serialfix.h"
#include "platform/uart/hostfactory.h"
#include "platform/clock.h"
#include "platform/pc.h"
#include "platform/idle.h"
#include "support/ptypair.h"
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <string>
#include <unistd.h>

namespace {

class BlockRead : public SerialTest {
  protected:
    void SetUp() override
    {
        SerialTest::SetUp();
        PtyPair pty = OpenPtyPair();
        master = pty.master;
        ASSERT_GE(master, 0);
        setenv("GLYTAB_COM1", pty.slave.c_str(), 1);
        // opened before the program's exclusive open: it only counts what waits
        spy = open(pty.slave.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(spy, 0);
        SetHostLineFactory(nullptr);
        PcReset();
        ASSERT_EQ(ComOpen(0, 0, 0, 9600, 0, 1, 8), ComOk);
    }
    void TearDown() override
    {
        ComClose();
        unsetenv("GLYTAB_COM1");
        close(spy);
        close(master);
        SerialTest::TearDown();
    }
    // The meter sends; the call returns once the bytes wait on the program's
    // side (the pty hands them over a moment after the write).
    void Send(const std::string& s)
    {
        ASSERT_EQ(write(master, s.data(), s.size()), (ssize_t)s.size());
        for (int i = 0; i < 200; i++) {
            int n = 0;
            if (ioctl(spy, FIONREAD, &n) == 0 && n >= (int)s.size())
                return;
            poll(nullptr, 0, 5);
        }
        FAIL() << "the pty never handed the bytes over";
    }
    // What the ring holds, taken out.
    static std::string Ring()
    {
        std::string got;
        while (ComPort.RxCount > 0) {
            int c;
            ComGetc(&c);
            got += (char)c;
        }
        return got;
    }
    static bool Waited()
    {
        struct pollfd fds[4];
        int n = PcPollFds(fds, 4);
        return n == 1 && fds[0].events == POLLIN;
    }
    int master = -1, spy = -1;
    const int64_t charUs = 12 * 10 * 1000000LL / 115200; // 9600 baud
};

TEST_F(BlockRead, HoldsGrowWithTheBlocksAndARunEndsOnTheDescriptor)
{
    int c;
    EXPECT_EQ(ComGetc(&c), ComNoChar); // the program reads the line
    EXPECT_TRUE(Waited());
    EXPECT_EQ(PcNextDueUs(), -1); // nothing due: no timeout

    Send("0123456789");
    PlatIdle(); // the descriptor woke it: one read
    EXPECT_EQ(Ring(), "0123456789");
    EXPECT_FALSE(Waited());
    int64_t hold = PcNextDueUs() - ClkNowUs();
    EXPECT_GT(hold, 0);
    EXPECT_LE(hold, 20 * charUs); // twice the block

    Send("abcdefghij");
    PcPoll(); // held: not read yet
    EXPECT_EQ(ComPort.RxCount, 0);
    ClkAdvanceUs(hold);
    PcPoll();
    EXPECT_EQ(Ring(), "abcdefghij");
    EXPECT_LE(PcNextDueUs() - ClkNowUs(), 32 * charUs); // at most the cap

    Send("xy"); // much less than the hold: the run ends
    ClkAdvanceUs(32 * charUs);
    PcPoll();
    EXPECT_EQ(Ring(), "xy");
    EXPECT_TRUE(Waited());
    EXPECT_EQ(PcNextDueUs(), -1);
}

TEST_F(BlockRead, DropInputTakesWhatCameAndTheLineIsNotWaitedOn)
{
    int c;
    EXPECT_EQ(ComGetc(&c), ComNoChar);
    Send("stale idle text\r\n");
    DropInput(); // a menu: nobody reads the line
    struct pollfd fds[4];
    ASSERT_EQ(PcPollFds(fds, 4), 1);
    EXPECT_EQ(fds[0].events, 0); // only a hang-up wakes the idle call
    for (int i = 0; i < 3; i++)
        PlatIdle();
    EXPECT_EQ(ComPort.RxCount, 0);

    EXPECT_EQ(ComGetc(&c), ComNoChar); // the program reads again
    EXPECT_TRUE(Waited());
    Send("F \"SAT\"\r\n");
    PlatIdle();
    EXPECT_EQ(Ring(), "F \"SAT\"\r\n");
}

} // namespace
