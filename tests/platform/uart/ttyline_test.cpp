// The host line over a real pty pair: raw mode and speed, modem lines on a
// device that has none, exclusive use, hang-up, and the settings put back.
#include "platform/uart/ttyline.h"
#include "support/ptypair.h"
#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <functional>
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
        PtyPair pty = OpenPtyPair();
        master = pty.master;
        ASSERT_GE(master, 0);
        slave = pty.slave;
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

// What fn returns, run in a child process (whose identity or terminal it
// may change); "child failed" when the child did not end normally.
std::string InChild(const std::function<std::string()>& fn)
{
    int fds[2];
    if (pipe(fds) != 0)
        return "no pipe";
    pid_t pid = fork();
    if (pid < 0)
        return "no fork";
    if (pid == 0) {
        close(fds[0]);
        std::string out = fn();
        if (write(fds[1], out.data(), out.size()) < 0)
            _exit(3);
        _exit(0);
    }
    close(fds[1]);
    std::string got;
    char buf[512];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
        got.append(buf, n);
    close(fds[0]);
    int ws;
    waitpid(pid, &ws, 0);
    return WIFEXITED(ws) && WEXITSTATUS(ws) == 0 ? got : "child failed";
}

// The errno and text of an open of path.
std::string OpenResult(const std::string& path)
{
    std::unique_ptr<HostLine> l(NewTtyLine(path));
    std::string err;
    int e = l->Open(&err);
    return std::to_string(e) + " " + err;
}

// A real permission error: an unprivileged user opens a pty whose mode and
// group refuse it (root ignores modes, so the open runs in a child as
// nobody). The reason names a group only where joining it would help.
TEST_F(TtyLineTest, PermissionDeniedAsAnotherUser)
{
    if (getuid() != 0)
        GTEST_SKIP() << "needs root to hand the pty to another user";
    struct group* g = getgrnam("dialout");
    ASSERT_TRUE(g) << "no group dialout";
    gid_t dialout = g->gr_gid;
    g = getgrnam("tty");
    gid_t tty = g ? g->gr_gid : dialout;
    const std::string join = "add yourself to the group dialout and log in again";
    const std::string owner = "only its owner may open it";
    const struct {
        mode_t mode;
        gid_t gid;
        std::string why;
    } cases[] = {
        {0660, dialout, join},  {0660, 0, owner},       {0620, tty, owner},
        {0600, dialout, owner}, {0640, dialout, owner}, {0664, dialout, join},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(chown(slave.c_str(), 0, c.gid), 0);
        ASSERT_EQ(chmod(slave.c_str(), c.mode), 0);
        std::string got = InChild([&] {
            if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)
                return std::string("no unprivileged user");
            return OpenResult(slave);
        });
        EXPECT_EQ(got, std::to_string(EACCES) + " " + slave + ": permission denied; " + c.why)
            << std::oct << c.mode << " group " << std::dec << c.gid;
    }
}

TEST_F(TtyLineTest, PermissionHintByModeAndGroup)
{
    const std::string owner = "only its owner may open it";
    const struct {
        unsigned mode, gid;
        const char* group;
        std::string why;
    } cases[] = {
        {020660, 20, "dialout", "add yourself to the group dialout and log in again"},
        {020660, 27, "plugdev", "add yourself to the group plugdev and log in again"},
        {020660, 0, "root", owner},     // joining root is no advice
        {020660, 1234, "", owner},      // a group without a name
        {020620, 5, "tty", owner},      // a pty's: its members may only write
        {020640, 20, "dialout", owner}, // read only
        {020600, 20, "dialout", owner}, // the owner's alone
        {020606, 20, "dialout", owner},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TtyPermissionHint(c.mode, c.gid, c.group), c.why)
            << std::oct << c.mode << " " << c.group;
}

// The program's own terminal is refused before anything is changed on it,
// whichever way it is named: as standard input, output or error, as the
// controlling terminal, or as /dev/tty.
TEST_F(TtyLineTest, OwnTerminalIsRefused)
{
    const std::string own = ": this is the program's own terminal";
    const struct {
        int fd;           // the descriptor the pty is put on, -1 for none
        bool control;     // the pty is the controlling terminal
        std::string open; // the device asked for, "" for the pty
    } cases[] = {
        {0, false, ""}, {1, false, ""}, {2, false, ""}, {-1, true, ""}, {-1, true, "/dev/tty"},
    };
    for (const auto& c : cases) {
        std::string path = c.open.empty() ? slave : c.open;
        std::string got = InChild([&] {
            if (c.control) {
                if (setsid() < 0)
                    return std::string("no session");
                int t = open(slave.c_str(), O_RDWR); // becomes the controlling terminal
                if (t < 0)
                    return std::string("no controlling terminal");
            }
            if (c.fd >= 0) {
                int t = open(slave.c_str(), O_RDWR | O_NOCTTY);
                if (t < 0 || dup2(t, c.fd) < 0)
                    return std::string("no descriptor");
            }
            return OpenResult(path);
        });
        EXPECT_EQ(got, std::to_string(EBUSY) + " " + path + own) << c.fd << " " << c.open;
        struct termios t;
        ASSERT_EQ(tcgetattr(master, &t), 0);
        EXPECT_EQ(t.c_lflag, orig.c_lflag) << "the terminal's settings were changed";
    }
    // a terminal of the program's that is another device leaves this one free
    std::string got = InChild([&] {
        PtyPair other = OpenPtyPair();
        if (other.master < 0)
            return std::string("no pty");
        int t = open(other.slave.c_str(), O_RDWR | O_NOCTTY);
        if (t < 0 || dup2(t, 0) < 0)
            return std::string("no descriptor");
        return OpenResult(slave);
    });
    EXPECT_EQ(got, "0 ");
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
