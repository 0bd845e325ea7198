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
#include <sys/wait.h>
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
    line->SetModem(false, false); // a pty has no lines to drive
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
    const struct {
        long baud;
        speed_t sp;
    } cases[] = {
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
    EXPECT_EQ(err, slave + ": in use by another program");
    // the refused open leaves the holder's exclusive use alone
    int peek = open(slave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (peek >= 0) { // root may look; others are kept out
        int excl = 0;
        EXPECT_EQ(ioctl(peek, TIOCGEXCL, &excl), 0);
        EXPECT_NE(excl, 0);
        close(peek);
    }
    line->Close();
    EXPECT_EQ(other->Open(&err), 0) << err;
    other->Close();
}

// Every kind of device Linux refuses, with the words the user sees.
TEST_F(TtyLineTest, RefusedDevicesNameTheReason)
{
    char dir[] = "/tmp/glytab-ttyXXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    std::string file = std::string(dir) + "/plain";
    FILE* f = fopen(file.c_str(), "w");
    ASSERT_TRUE(f);
    fclose(f);
    const struct {
        std::string path;
        int err;
        const char* why;
    } cases[] = {
        {std::string(dir) + "/none", ENOENT, "does not exist"},
        {dir, EISDIR, "is a folder, not a serial device"},
        {file, ENOTTY, "not a serial device"},
        {"/dev/null", ENOTTY, "not a serial device"},
    };
    for (const auto& c : cases) {
        std::unique_ptr<HostLine> l(NewTtyLine(c.path));
        std::string err;
        EXPECT_EQ(l->Open(&err), c.err) << c.path;
        EXPECT_EQ(err, c.path + ": " + c.why);
    }
    unlink(file.c_str());
    rmdir(dir);
}

// A real permission error: an unprivileged user opens a pty whose mode
// refuses it (root ignores modes, so the open runs in a child as nobody).
TEST_F(TtyLineTest, PermissionDeniedAsAnotherUser)
{
    ASSERT_EQ(chmod(slave.c_str(), 0660), 0);
    struct stat st;
    ASSERT_EQ(stat(slave.c_str(), &st), 0);
    struct group* g = st.st_gid ? getgrgid(st.st_gid) : nullptr;
    std::string group = g ? g->gr_name : "dialout";
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(fds[0]);
        if (getuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
            _exit(2);
        std::unique_ptr<HostLine> l(NewTtyLine(slave));
        std::string err;
        int e = l->Open(&err);
        err = std::to_string(e) + " " + err;
        if (write(fds[1], err.data(), err.size()) < 0)
            _exit(3);
        _exit(0);
    }
    close(fds[1]);
    char buf[512];
    ssize_t n = read(fds[0], buf, sizeof buf);
    close(fds[0]);
    int ws;
    waitpid(pid, &ws, 0);
    ASSERT_TRUE(WIFEXITED(ws) && WEXITSTATUS(ws) == 0) << "no unprivileged user";
    EXPECT_EQ(std::string(buf, n > 0 ? n : 0),
              std::to_string(EACCES) + " " + slave +
                  ": permission denied; add yourself to the group " + group + " and log in again");
}

TEST_F(TtyLineTest, PermissionHintDefaultsToDialout)
{
    EXPECT_EQ(
        TtyErrorText("/dev/glytab-none", EACCES),
        "/dev/glytab-none: permission denied; add yourself to the group dialout and log in again");
    EXPECT_EQ(TtyErrorText("/dev/ttyS7", EIO), "/dev/ttyS7: no such device");
}

// The crash handler's restore puts the line back like Close.
TEST_F(TtyLineTest, EmergencyRestorePutsTheLineBack)
{
    std::string err;
    ASSERT_EQ(line->Open(&err), 0) << err;
    line->Configure({300, 7, ParOdd, 2});
    TtyEmergencyRestore();
    struct termios t;
    ASSERT_EQ(tcgetattr(master, &t), 0);
    EXPECT_EQ(t.c_lflag, orig.c_lflag);
    EXPECT_EQ(cfgetospeed(&t), cfgetospeed(&orig));
    std::unique_ptr<HostLine> other(NewTtyLine(slave));
    EXPECT_EQ(other->Open(&err), 0) << err; // exclusive use and lock are gone
    other.reset(); // before line's own Close, which would reach its descriptor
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

} // namespace
