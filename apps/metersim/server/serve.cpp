// The pty server of glytab-metersim: opens a pty pair, keeps its own
// slave descriptor open (so the program may open and close the device as
// often as it likes), serves the engine on the master with the real
// monotonic clock, follows the speed the program sets on the line, and
// logs each command and state change. Ends on SIGTERM or SIGINT, removing
// its symlink; also ends when a "drop" fault closes the link. An "unplug"
// fault closes the pty and its link instead, and may make a new one
// appear at the same link later. With --run it starts a program on the
// pty (which ends when the simulator does, even killed) and ends when
// that ends.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "serve.h"

static volatile sig_atomic_t StopSig = 0;

static volatile sig_atomic_t ChildSig = 0;

static void OnStop(int sig) { StopSig = sig; }
static void OnChild(int) { ChildSig = 1; }

static int64_t MonoUs()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (int64_t)ts.tv_sec * 1000000 + ts.tv_nsec / 1000;
}

static long SpeedOf(speed_t s)
{
    static const struct {
        speed_t s;
        long baud;
    } tab[] = {
        {B50, 50},       {B75, 75},         {B110, 110},   {B134, 134},     {B150, 150},
        {B200, 200},     {B300, 300},       {B600, 600},   {B1200, 1200},   {B1800, 1800},
        {B2400, 2400},   {B4800, 4800},     {B9600, 9600}, {B19200, 19200}, {B38400, 38400},
        {B57600, 57600}, {B115200, 115200},
    };
    for (auto& e : tab)
        if (e.s == s)
            return e.baud;
    return 0;
}

static speed_t SpeedCode(long baud)
{
    switch (baud) {
    case 300: return B300;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 19200: return B19200;
    case 38400: return B38400;
    default: return B9600;
    }
}

struct Log {
    FILE* f = nullptr;
    size_t cmds = 0, events = 0;
};

static void Flush(Log& log, const MeterSim& m)
{
    if (!log.f) {
        log.cmds = m.cmdLog.size();
        log.events = m.eventLog.size();
        return;
    }
    // Commands and notes come out in arrival order as far as one pass can
    // tell; each pass adds at most a command's worth of both.
    for (; log.cmds < m.cmdLog.size(); log.cmds++)
        fprintf(log.f, "cmd: %s\n", m.cmdLog[log.cmds].c_str());
    for (; log.events < m.eventLog.size(); log.events++)
        fprintf(log.f, "note: %s\n", m.eventLog[log.events].c_str());
    fflush(log.f);
}

static bool MakeLink(const std::string& link, const std::string& target)
{
    char buf[512];
    ssize_t n = readlink(link.c_str(), buf, sizeof buf - 1);
    if (n >= 0) {
        unlink(link.c_str()); // a stale link of an earlier run
    } else if (errno != ENOENT && errno != EINVAL) {
        fprintf(stderr, "glytab-metersim: %s: %s\n", link.c_str(), strerror(errno));
        return false;
    } else if (access(link.c_str(), F_OK) == 0) {
        fprintf(stderr, "glytab-metersim: %s exists and is not a symlink\n", link.c_str());
        return false;
    }
    if (symlink(target.c_str(), link.c_str()) != 0) {
        fprintf(stderr, "glytab-metersim: symlink %s: %s\n", link.c_str(), strerror(errno));
        return false;
    }
    return true;
}

static void RemoveLink(const std::string& link, const std::string& target)
{
    char buf[512];
    ssize_t n = readlink(link.c_str(), buf, sizeof buf - 1);
    if (n < 0)
        return;
    buf[n] = 0;
    if (target == buf)
        unlink(link.c_str());
}

// A new pty pair, raw at the meter's speed until the program sets its
// own; the simulator keeps the slave open too. Neither is inherited.
static bool OpenPty(const MeterSim& m, int* master, int* slave, std::string* slavePath)
{
    *master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (*master < 0 || grantpt(*master) != 0 || unlockpt(*master) != 0) {
        fprintf(stderr, "glytab-metersim: no pty: %s\n", strerror(errno));
        return false;
    }
    *slavePath = ptsname(*master);
    *slave = open(slavePath->c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (*slave < 0) {
        fprintf(stderr, "glytab-metersim: %s: %s\n", slavePath->c_str(), strerror(errno));
        return false;
    }
    struct termios tio;
    tcgetattr(*slave, &tio);
    cfmakeraw(&tio);
    cfsetispeed(&tio, SpeedCode(m.meterBaud));
    cfsetospeed(&tio, SpeedCode(m.meterBaud));
    tcsetattr(*slave, TCSANOW, &tio);
    fcntl(*master, F_SETFL, fcntl(*master, F_GETFL) | O_NONBLOCK);
    return true;
}

// Whether the program has taken the line: what was written to it is no
// longer waiting on the slave side (read, or flushed at its open).
static bool LineTaken(int slave, bool wrote)
{
    int q = 0;
    return wrote && ioctl(slave, FIONREAD, &q) == 0 && q == 0;
}

// Starts the --run program on dev with the signal mask it had before the
// server blocked its own; the pid, or -1 (message written).
static pid_t StartRun(char** run, const std::string& dev, int master, int slave, FILE* logFile,
                      const sigset_t& oldMask)
{
    const pid_t parent = getpid();
    pid_t child = fork();
    if (child < 0) {
        fprintf(stderr, "glytab-metersim: fork: %s\n", strerror(errno));
        return -1;
    }
    if (child == 0) {
        // the program ends (restoring the terminal) when the simulator
        // does, however it ends
        prctl(PR_SET_PDEATHSIG, SIGHUP);
        if (getppid() != parent)
            _exit(1);
        close(master);
        close(slave);
        if (logFile && logFile != stderr)
            close(fileno(logFile));
        signal(SIGINT, SIG_DFL);
        signal(SIGTERM, SIG_DFL);
        signal(SIGCHLD, SIG_DFL);
        signal(SIGPIPE, SIG_DFL);
        sigprocmask(SIG_SETMASK, &oldMask, nullptr);
        setenv("GLYTAB_COM1", dev.c_str(), 1);
        execvp(run[0], run);
        fprintf(stderr, "glytab-metersim: %s: %s\n", run[0], strerror(errno));
        _exit(127);
    }
    return child;
}

int ServeMeter(MeterSim& m, const ServerOpts& o)
{
    Log log;
    // With --run and no log file the program owns the terminal.
    const bool quiet = o.quiet || (o.run && o.logPath.empty());
    if (!quiet) {
        log.f = stderr;
        if (!o.logPath.empty() && !(log.f = fopen(o.logPath.c_str(), "a"))) {
            fprintf(stderr, "glytab-metersim: %s: %s\n", o.logPath.c_str(), strerror(errno));
            return 1;
        }
    }

    int master = -1, slave = -1;
    std::string slavePath;
    if (!OpenPty(m, &master, &slave, &slavePath))
        return 1;
    struct termios tio;

    if (!o.ptyLink.empty() && !MakeLink(o.ptyLink, slavePath))
        return 1;

    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = OnStop;
    sigaction(SIGTERM, &sa, nullptr);
    // With --run, Ctrl-C on the terminal is the program's business.
    if (o.run)
        signal(SIGINT, SIG_IGN);
    else
        sigaction(SIGINT, &sa, nullptr);
    sa.sa_handler = OnChild;
    sigaction(SIGCHLD, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);
    sigset_t block, waitMask, oldMask;
    sigemptyset(&block);
    sigaddset(&block, SIGTERM);
    sigaddset(&block, SIGINT);
    sigaddset(&block, SIGCHLD);
    sigprocmask(SIG_BLOCK, &block, &oldMask);
    waitMask = oldMask;
    sigdelset(&waitMask, SIGTERM);
    sigdelset(&waitMask, SIGINT);
    sigdelset(&waitMask, SIGCHLD);

    int64_t now = MonoUs();
    if (o.clock == "now") {
        time_t t = time(nullptr);
        struct tm lt;
        localtime_r(&t, &lt);
        SimSetClock(
            m, {lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday, lt.tm_hour, lt.tm_min, lt.tm_sec, 0},
            now);
    } else {
        SimTime t;
        ParseClockText(o.clock, &t);
        SimSetClock(m, t, now);
    }

    pid_t child = -1;
    if (o.run) {
        const std::string dev = o.ptyLink.empty() ? slavePath : o.ptyLink;
        child = StartRun(o.run, dev, master, slave, log.f, oldMask);
        if (child < 0)
            return 1;
    } else {
        printf("%s\n", slavePath.c_str());
        fflush(stdout);
    }
    if (log.f) {
        fprintf(log.f, "note: %s meter on %s%s%s, %zu readings, %ld baud\n",
                m.model == SimProfile ? "Profile" : "One Touch II", slavePath.c_str(),
                o.ptyLink.empty() ? "" : " linked as ", o.ptyLink.c_str(), m.readings.size(),
                m.meterBaud);
        fflush(log.f);
    }

    std::string out; // taken from the engine, not yet written
    uint8_t buf[4096];
    int status = 0;
    bool wrote = false;    // something went to the line since it appeared
    int64_t replugAt = -1; // while unplugged: when the pty comes back
    while (!StopSig) {
        if (child > 0 && ChildSig) {
            ChildSig = 0;
            int ws;
            if (waitpid(child, &ws, WNOHANG) == child) {
                status = WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
                child = -1;
                break;
            }
        }
        now = MonoUs();
        if (master < 0) {
            // unplugged: wait for the time to come back, or for a signal
            if (replugAt >= 0 && now >= replugAt) {
                if (!OpenPty(m, &master, &slave, &slavePath) ||
                    (!o.ptyLink.empty() && !MakeLink(o.ptyLink, slavePath))) {
                    status = 1;
                    break;
                }
                SimReplug(m, now);
                wrote = false;
                replugAt = -1;
                if (log.f)
                    fprintf(log.f, "note: plugged in again on %s\n", slavePath.c_str());
                if (!o.run) {
                    printf("%s\n", slavePath.c_str());
                    fflush(stdout);
                }
                Flush(log, m);
                continue;
            }
            int64_t wait = replugAt < 0 ? 1000000 : std::min<int64_t>(replugAt - now, 1000000);
            struct timespec ts = {(time_t)(wait / 1000000), (long)(wait % 1000000) * 1000};
            ppoll(nullptr, 0, &ts, &waitMask);
            continue;
        }
        if (m.faults.unplugAfter == 0 && LineTaken(slave, wrote)) {
            m.faults.unplugAfter = -1;
            SimUnplug(m, now);
        }
        if (o.followSpeed && tcgetattr(master, &tio) == 0)
            SimSetLineBaud(m, SpeedOf(cfgetospeed(&tio)));
        int n = SimTake(m, buf, sizeof buf, now);
        if (n < 0 && m.unplugged) {
            // the cable is pulled: the pty and its link go away
            Flush(log, m);
            if (!o.ptyLink.empty())
                RemoveLink(o.ptyLink, slavePath);
            close(master);
            close(slave);
            master = slave = -1;
            out.clear();
            replugAt = m.faults.replugMs >= 0 ? now + (int64_t)m.faults.replugMs * 1000 : -1;
            if (log.f) {
                fprintf(log.f, "note: unplugged%s\n", replugAt < 0 ? "" : "; back soon");
                fflush(log.f);
            }
            continue;
        }
        if (n < 0) {
            Flush(log, m);
            if (log.f)
                fprintf(log.f, "note: the link is closed; ending\n");
            break;
        }
        out.append((const char*)buf, n);
        while (!out.empty()) {
            ssize_t w = write(master, out.data(), out.size());
            if (w < 0 && errno == EAGAIN) {
                // The line's buffer is full: nobody has been reading for
                // seconds. Stale idle text helps no one; start afresh.
                tcflush(slave, TCIFLUSH);
                out.clear();
                break;
            }
            if (w <= 0)
                break;
            wrote = true;
            out.erase(0, (size_t)w);
        }
        Flush(log, m);

        struct pollfd pfd = {master, (short)(POLLIN | (out.empty() ? 0 : POLLOUT)), 0};
        int64_t next = SimNextUs(m, now);
        int64_t wait = next < 0 ? 1000000 : next - now;
        if (!out.empty() && wait > 20000)
            wait = 20000;
        if (wait > 1000000)
            wait = 1000000; // to notice a speed change now and then
        if (wait < 0)
            wait = 0;
        struct timespec ts = {(time_t)(wait / 1000000), (long)(wait % 1000000) * 1000};
        int pr = ppoll(&pfd, 1, &ts, &waitMask);
        if (pr < 0 && errno != EINTR) {
            fprintf(stderr, "glytab-metersim: poll: %s\n", strerror(errno));
            status = 1;
            break;
        }
        if (pr > 0 && (pfd.revents & POLLIN)) {
            ssize_t got = read(master, buf, sizeof buf);
            if (got > 0) {
                now = MonoUs();
                if (o.followSpeed && tcgetattr(master, &tio) == 0)
                    SimSetLineBaud(m, SpeedOf(cfgetospeed(&tio)));
                SimFeed(m, buf, (int)got, now);
            }
        }
    }
    Flush(log, m);
    if (StopSig && log.f)
        fprintf(log.f, "note: ending on signal %d\n", (int)StopSig);
    if (child > 0) {
        kill(child, SIGTERM);
        int ws;
        waitpid(child, &ws, 0);
    }
    if (master >= 0) {
        if (!o.ptyLink.empty())
            RemoveLink(o.ptyLink, slavePath);
        close(master);
        close(slave);
    }
    if (log.f && log.f != stderr)
        fclose(log.f);
    return status;
}
