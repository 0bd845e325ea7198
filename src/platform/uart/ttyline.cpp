// HostLine over a Linux tty or pty.
#include "platform/uart/ttyline.h"
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

namespace {

struct SpeedEntry {
    long baud;
    speed_t code;
};

const SpeedEntry speeds[] = {
    {50, B50},       {75, B75},         {110, B110},   {134, B134},     {150, B150},
    {200, B200},     {300, B300},       {600, B600},   {1200, B1200},   {1800, B1800},
    {2400, B2400},   {4800, B4800},     {9600, B9600}, {19200, B19200}, {38400, B38400},
    {57600, B57600}, {115200, B115200},
};

// The devices of the program's own terminal: standard input, output and
// error, the controlling terminal, and /dev/tty itself (which stands for
// it); how many were written.
int OwnTerminals(dev_t* own)
{
    int n = 0;
    struct stat st;
    for (int fd = 0; fd < 3; fd++)
        if (fstat(fd, &st) == 0 && S_ISCHR(st.st_mode))
            own[n++] = st.st_rdev;
    if (stat("/dev/tty", &st) == 0 && S_ISCHR(st.st_mode))
        own[n++] = st.st_rdev;
    // the controlling terminal's number: field 7, after the command name
    // in parentheses (which may hold any byte, so the last ')')
    if (FILE* f = fopen("/proc/self/stat", "re")) {
        char buf[1024];
        size_t len = fread(buf, 1, sizeof buf - 1, f);
        fclose(f);
        buf[len] = 0;
        const char* p = strrchr(buf, ')');
        int pid, pgrp, sid;
        char state;
        unsigned nr;
        if (p && sscanf(p + 1, " %c %d %d %d %u", &state, &pid, &pgrp, &sid, &nr) == 5 && nr)
            own[n++] = makedev((nr >> 8) & 0xfff, (nr & 0xff) | ((nr >> 12) & 0xfff00));
    }
    return n;
}

bool IsOwnTerminal(int fd)
{
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode))
        return false;
    dev_t own[5];
    int n = OwnTerminals(own);
    for (int i = 0; i < n; i++)
        if (own[i] == st.st_rdev)
            return true;
    return false;
}

} // namespace

std::string TtyPermissionHint(unsigned mode, unsigned gid, const std::string& group)
{
    // the group root is no help to join, and a group that may not both
    // read and write (a pty's tty: write only) is none either
    if (gid != 0 && !group.empty() && (mode & S_IRGRP) && (mode & S_IWGRP))
        return "add yourself to the group " + group + " and log in again";
    return "only its owner may open it";
}

std::string TtyErrorText(const std::string& path, int err)
{
    std::string why;
    switch (err) {
    case EACCES:
    case EPERM: {
        // a device that cannot be looked at is taken for what Debian's
        // serial devices are: the group dialout's
        struct stat st;
        why = "permission denied; ";
        if (stat(path.c_str(), &st) != 0) {
            why += "add yourself to the group dialout and log in again";
            break;
        }
        struct group* g = getgrgid(st.st_gid);
        why += TtyPermissionHint(st.st_mode, st.st_gid, g ? g->gr_name : "");
        break;
    }
    case EBUSY: why = "in use by another program"; break;
    case ENOENT: why = "does not exist"; break;
    case ENXIO:
    case ENODEV:
    case EIO: why = "no such device"; break;
    case EISDIR: why = "is a folder, not a serial device"; break;
    case ENOTTY: why = "not a serial device"; break;
    default:
        why = strerror(err);
        if (!why.empty())
            why[0] = (char)tolower((unsigned char)why[0]);
        break;
    }
    return path + ": " + why;
}

// What the crash handler puts back: one slot per open line, in plain
// globals so that a signal handler may read them.
namespace {

struct TtySaved {
    volatile int fd = -1;
    struct termios tio {};
    int modem = 0;
    bool hasModem = false;
    bool excl = false;
};
TtySaved savedLines[8];

TtySaved* SaveSlot()
{
    for (TtySaved& s : savedLines)
        if (s.fd < 0)
            return &s;
    return nullptr;
}

void DropSlot(int fd)
{
    for (TtySaved& s : savedLines)
        if (s.fd == fd)
            s.fd = -1;
}

} // namespace

void TtyEmergencyRestore()
{
    for (TtySaved& s : savedLines) {
        int fd = s.fd;
        if (fd < 0)
            continue;
        s.fd = -1;
        tcsetattr(fd, TCSANOW, &s.tio);
        if (s.hasModem)
            ioctl(fd, TIOCMSET, &s.modem);
        if (s.excl)
            ioctl(fd, TIOCNXCL);
        flock(fd, LOCK_UN);
        close(fd);
    }
}

namespace {

class TtyLine : public HostLine {
  public:
    explicit TtyLine(const std::string& p) : path(p) {}
    ~TtyLine() override { Close(); }

    int Open(std::string* err) override
    {
        fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return Fail(errno, err);
        if (!isatty(fd))
            return Fail(ENOTTY, err);
        if (IsOwnTerminal(fd)) {
            if (err)
                *err = path + ": this is the program's own terminal";
            Close();
            return EBUSY;
        }
        // the lock first: an open refused by it must not end the holder's
        // exclusive use, which is the device's, not this descriptor's
        if (flock(fd, LOCK_EX | LOCK_NB) != 0)
            return Fail(errno == EWOULDBLOCK ? EBUSY : errno, err);
        if (ioctl(fd, TIOCEXCL) != 0 && errno != ENOTTY)
            return Fail(errno, err);
        exclSet = true;
        if (tcgetattr(fd, &saved) != 0)
            return Fail(errno, err);
        savedValid = true;
        int m;
        hasModem = ioctl(fd, TIOCMGET, &m) == 0;
        savedModem = hasModem ? m : 0;
        modemLines = savedModem;

        struct termios t = saved;
        cfmakeraw(&t);
        t.c_cflag |= CLOCAL | CREAD;
        t.c_cflag &= ~CRTSCTS;
        t.c_iflag &= ~(IXON | IXOFF | IXANY);
        t.c_cc[VMIN] = 1; // with O_NONBLOCK: no data is EAGAIN, 0 is a hang-up
        t.c_cc[VTIME] = 0;
        if (tcsetattr(fd, TCSANOW, &t) != 0)
            return Fail(errno, err);
        tcflush(fd, TCIOFLUSH);
        if (TtySaved* slot = SaveSlot()) {
            slot->tio = saved;
            slot->modem = savedModem;
            slot->hasModem = hasModem;
            slot->excl = exclSet;
            std::atomic_signal_fence(std::memory_order_seq_cst); // the record before its fd
            slot->fd = fd;
        }
        return 0;
    }

    void Configure(const LineParams& p) override
    {
        struct termios t;
        if (fd < 0 || tcgetattr(fd, &t) != 0)
            return;
        speed_t sp = TtySpeed(p.baud);
        cfsetispeed(&t, sp);
        cfsetospeed(&t, sp);
        t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
        static const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
        int bits = p.dataBits < 5 ? 5 : p.dataBits > 8 ? 8 : p.dataBits;
        t.c_cflag |= sizes[bits - 5];
        switch (p.parity) {
        case ParOdd: t.c_cflag |= PARENB | PARODD; break;
        case ParEven: t.c_cflag |= PARENB; break;
        case ParMark: t.c_cflag |= PARENB | PARODD | CMSPAR; break;
        case ParSpace: t.c_cflag |= PARENB | CMSPAR; break;
        default: break;
        }
        if (p.stopBits == 2)
            t.c_cflag |= CSTOPB;
        // received characters with parity errors are kept, as the UART
        // hands them over; the bits above the frame are stripped
        t.c_iflag &= ~(INPCK | PARMRK | IGNPAR);
        if (bits < 8)
            t.c_iflag |= ISTRIP;
        else
            t.c_iflag &= ~ISTRIP;
        tcsetattr(fd, TCSANOW, &t);
    }

    void SetModem(bool dtr, bool rts) override
    {
        if (fd < 0 || !hasModem)
            return;
        int m = modemLines & ~(TIOCM_DTR | TIOCM_RTS);
        if (dtr)
            m |= TIOCM_DTR;
        if (rts)
            m |= TIOCM_RTS;
        if (ioctl(fd, TIOCMSET, &m) == 0)
            modemLines = m;
    }

    unsigned GetModem() override
    {
        if (fd < 0)
            return 0;
        if (!hasModem)
            return ModemDSR | ModemCTS | ModemDCD;
        int m;
        if (ioctl(fd, TIOCMGET, &m) != 0)
            return 0;
        return (m & TIOCM_DSR ? ModemDSR : 0) | (m & TIOCM_CTS ? ModemCTS : 0) |
               (m & TIOCM_CAR ? ModemDCD : 0) | (m & TIOCM_RNG ? ModemRI : 0);
    }

    int Read(uint8_t* buf, int max) override
    {
        if (fd < 0)
            return -EBADF;
        ssize_t n = read(fd, buf, max);
        if (n > 0)
            return (int)n;
        if (n == 0)
            return -ENODEV; // hung up (an adapter that was unplugged)
        if (errno != EAGAIN && errno != EINTR)
            return -errno;
        // A hung-up tty reads 0 and a pty whose peer left reads EIO, so an
        // empty read is only now and then checked for a hang-up, as a guard
        // against an idle poll that would wake at once for ever.
        if (++emptyReads % 16 == 0 && Hungup())
            return -ENODEV;
        return 0;
    }

    int Write(const uint8_t* buf, int n) override
    {
        if (fd < 0)
            return -EBADF;
        ssize_t w = write(fd, buf, n);
        if (w >= 0)
            return (int)w;
        if (errno == EAGAIN || errno == EINTR)
            return 0;
        return -errno;
    }

    int PollFd() override { return fd; }

    void Discard() override
    {
        if (fd >= 0)
            tcflush(fd, TCIFLUSH);
    }

    void Close() override
    {
        if (fd < 0)
            return;
        DropSlot(fd);
        if (savedValid) {
            tcsetattr(fd, TCSANOW, &saved);
            if (hasModem)
                ioctl(fd, TIOCMSET, &savedModem);
        }
        if (exclSet)
            ioctl(fd, TIOCNXCL);
        flock(fd, LOCK_UN);
        close(fd);
        fd = -1;
        savedValid = exclSet = false;
    }

  private:
    int Fail(int e, std::string* err)
    {
        if (err)
            *err = TtyErrorText(path, e);
        Close();
        return e;
    }

    // A hang-up shows as POLLHUP or POLLERR with nothing to read.
    bool Hungup()
    {
        struct pollfd p = {fd, POLLIN, 0};
        return poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) &&
               !(p.revents & POLLIN);
    }

    std::string path;
    int fd = -1;
    bool exclSet = false;
    bool savedValid = false;
    bool hasModem = false;
    struct termios saved {};
    int savedModem = 0;
    int modemLines = 0;
    unsigned emptyReads = 0;
};

} // namespace

unsigned TtySpeed(long baud)
{
    speed_t code = B50;
    for (const SpeedEntry& e : speeds)
        if (e.baud <= baud)
            code = e.code;
    return code;
}

HostLine* NewTtyLine(const std::string& path) { return new TtyLine(path); }
