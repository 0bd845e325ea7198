// The host line over a real pty pair: raw mode and speed, modem lines on a
// device that has none, exclusive use, hang-up, and the settings put back.
#include "platform/ttyline.h"
#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <memory>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

class TtyLineTest : public testing::Test {
protected:
    void SetUp() override
    {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        ASSERT_EQ(grantpt(master), 0);
        ASSERT_EQ(unlockpt(master), 0);
        slave = ptsname(master);
        ASSERT_EQ(tcgetattr(master, &orig), 0);
        line.reset(NewTtyLine(slave));
    }
    void TearDown() override
    {
        line.reset();
        if (master >= 0)
            close(master);
    }
    // What the line has received, waiting up to a second for n bytes.
    std::string ReadLine(int n)
    {
        std::string got;
        uint8_t buf[64];
        for (int tries = 0; tries < 100 && (int)got.size() < n; tries++) {
            struct pollfd p = {line->PollFd(), POLLIN, 0};
            poll(&p, 1, 10);
            int r = line->Read(buf, sizeof buf);
            if (r < 0)
                break;
            got.append(reinterpret_cast<char*>(buf), r);
        }
        return got;
    }
    int master = -1;
    std::string slave;
    struct termios orig;
    std::unique_ptr<HostLine> line;
};

TEST_F(TtyLineTest, RawLineAtTheProgrammedSpeed)
{
    std::string err;
    ASSERT_EQ(line->Open(&err), 0) << err;
    line->Configure({2400, 8, ParNone, 1});
    struct termios t;
    ASSERT_EQ(tcgetattr(master, &t), 0);
    EXPECT_EQ(cfgetospeed(&t), (speed_t)B2400);
    EXPECT_EQ(t.c_lflag & (ECHO | ICANON | ISIG), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_EQ(t.c_iflag & (ICRNL | IXON | ISTRIP), 0u);
    EXPECT_EQ(line->GetModem(), (unsigned)(ModemDSR | ModemCTS | ModemDCD));
    line->SetModem(false, false);      // a pty has no lines to drive
    EXPECT_EQ(line->GetModem(), (unsigned)(ModemDSR | ModemCTS | ModemDCD));

    // every byte value passes unchanged both ways
    std::string all;
    for (int i = 0; i < 256; i++)
        all += (char)i;
    ASSERT_EQ(write(master, all.data(), all.size()), 256);
    EXPECT_EQ(ReadLine(256), all);
    uint8_t none;
    EXPECT_EQ(line->Read(&none, 1), 0);
    ASSERT_EQ(line->Write(reinterpret_cast<const uint8_t*>("DM?\r"), 4), 4);
    char back[8] = {};
    ASSERT_EQ(read(master, back, sizeof back), 4);
    EXPECT_STREQ(back, "DM?\r");
}

TEST_F(TtyLineTest, SpeedsFromTheDivisor)
{
    const struct { long baud; speed_t sp; } cases[] = {
        {9600, B9600}, {1200, B1200}, {300, B300}, {115200, B115200}, {14400, B9600}, {10, B50},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TtySpeed(c.baud), (unsigned)c.sp) << c.baud;
}

TEST_F(TtyLineTest, SecondUserIsRefused)
{
    std::string err;
    ASSERT_EQ(line->Open(&err), 0) << err;
    std::unique_ptr<HostLine> other(NewTtyLine(slave));
    EXPECT_EQ(other->Open(&err), EBUSY);
    EXPECT_EQ(err, slave + ": " + strerror(EBUSY) + " (another program is using it)");
    // the refused open leaves the holder's exclusive use alone
    int peek = open(slave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (peek >= 0) {                   // root may look; others are kept out
        int excl = 0;
        EXPECT_EQ(ioctl(peek, TIOCGEXCL, &excl), 0);
        EXPECT_NE(excl, 0);
        close(peek);
    }
    line->Close();
    EXPECT_EQ(other->Open(&err), 0) << err;
    other->Close();
}

TEST_F(TtyLineTest, MissingDeviceNamesIt)
{
    std::unique_ptr<HostLine> none(NewTtyLine("/dev/glytab-no-such-tty"));
    std::string err;
    EXPECT_EQ(none->Open(&err), ENOENT);
    EXPECT_EQ(err, std::string("/dev/glytab-no-such-tty: ") + strerror(ENOENT));
}

TEST_F(TtyLineTest, PermissionHintNamesTheGroup)
{
    struct stat st;
    ASSERT_EQ(stat(slave.c_str(), &st), 0);
    if (st.st_gid == 0 && (chown(slave.c_str(), (uid_t)-1, 1) != 0 || stat(slave.c_str(), &st) != 0))
        GTEST_SKIP() << "the pty belongs to group 0 and cannot be given another";
    struct group* g = getgrgid(st.st_gid);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(TtyErrorText(slave, EACCES), slave + ": " + strerror(EACCES) +
              " (the user must be a member of the device's group \"" + g->gr_name + "\")");
    EXPECT_EQ(TtyErrorText("/dev/glytab-none", EACCES), std::string("/dev/glytab-none: ") +
              strerror(EACCES) + " (the user must be a member of the device's group, such as dialout)");
}

TEST_F(TtyLineTest, HangUpIsGone)
{
    std::string err;
    ASSERT_EQ(line->Open(&err), 0) << err;
    close(master);
    master = -1;
    uint8_t b;
    EXPECT_LT(line->Read(&b, 1), 0);
    EXPECT_LT(line->Write(&b, 1), 0);
}

TEST_F(TtyLineTest, CloseRestoresTheSettings)
{
    std::string err;
    ASSERT_EQ(line->Open(&err), 0) << err;
    line->Configure({300, 7, ParOdd, 2});
    line->Close();
    struct termios t;
    ASSERT_EQ(tcgetattr(master, &t), 0);
    EXPECT_EQ(t.c_lflag, orig.c_lflag);
    EXPECT_EQ(t.c_iflag, orig.c_iflag);
    EXPECT_EQ(t.c_oflag, orig.c_oflag);
    EXPECT_EQ(t.c_cflag, orig.c_cflag);
    EXPECT_EQ(cfgetospeed(&t), cfgetospeed(&orig));
}

}  // namespace
