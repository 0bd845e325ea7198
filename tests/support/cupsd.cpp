/*
 * Runs a private CUPS scheduler for the tests and takes in the raw bytes a printer would get.
 * Start builds a directory tree, writes the configuration, points the environment at the new
 * socket, spawns cupsd and waits until it accepts a connection. Run then executes client commands
 * against it, and Stop undoes everything, also after a start that failed halfway. RawListener is
 * independent of this: its Uri can serve as a printer's device, and Receive collects one
 * connection's data.
 */
#include "support/cupsd.h"
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/syscall.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program. Passing it to the spawn calls hands the children
// the variables Start has set.
extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int kStartMs = 10000;
// How long SIGTERM is given to work before Stop turns to SIGKILL.
constexpr int kStopMs = 5000;

bool WriteText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // The flush brings out errors that buffering would hide, such as a full disk; a file that
    // could not be opened also gives false.
    return static_cast<bool>(out.flush());
}

// A missing file reads as empty, so a failed start can be reported even if a log was never
// written.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The scheduler's errors (its "E" lines), else the last lines it wrote.
std::string Errors(const std::string& log, std::size_t lines)
{
    std::vector<std::string> all, errors;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        all.push_back(line);
        if (line.rfind("E ", 0) == 0)
            errors.push_back(line);
    }
    const std::vector<std::string>& pick = errors.empty() ? all : errors;
    std::string text;
    // Keeps the last lines only: of 8 with a limit of 5 it starts at index 3. The comparison comes
    // first because the unsigned subtraction would wrap for a shorter list.
    for (std::size_t i = pick.size() > lines ? pick.size() - lines : 0; i < pick.size(); ++i)
        text += pick[i] + "\n";
    return text;
}

bool CanConnect(const std::string& sock)
{
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    // The structure is zeroed and its last byte left alone, so the path stays terminated.
    std::strncpy(a.sun_path, sock.c_str(), sizeof a.sun_path - 1);
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    return ok;
}

// Spawns argv with stdin from /dev/null and stdout and stderr into out.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& out, bool searchPath)
{
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Standard error shares the open file of standard output, and so its offset; opened
    // separately, the two would overwrite each other. The duplicate must follow the open of 1.
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    pid_t pid = -1;
    int rc = searchPath ? posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ)
                        : posix_spawn(&pid, args[0], &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    return rc == 0 ? pid : -1;
}

} // namespace

bool TestCupsd::Start(std::string* why)
{
    // Restores the environment of an earlier start first; otherwise its values would be saved
    // below as if they were the user's.
    Stop();
    // One path per process, the same for each scheduler it starts: libcups
    // keeps the server it first found for the rest of the process.
    const char* tmp = std::getenv("TMPDIR");
    root_ = std::string(tmp && *tmp ? tmp : "/tmp") + "/glytab-cupsd." + std::to_string(getpid());
    std::error_code ec;
    fs::remove_all(root_, ec); // a dead process's, of the same id
    for (const char* d : {"", "/spool", "/cache", "/state", "/tmp", "/log"})
        fs::create_directories(root_ + d, ec);
    // the backends run as the scheduler's user, and read the spool below
    fs::permissions(root_, fs::perms(0755), ec);
    if (ec) {
        *why = "cannot make " + root_ + ": " + ec.message();
        return false;
    }
    const std::string sock = root_ + "/cups.sock";
    // The terminating zero needs a byte too, so a path exactly as long as the array is refused.
    if (sock.size() >= sizeof(sockaddr_un{}.sun_path)) {
        *why = "the socket's path is too long: " + sock;
        Stop();
        return false;
    }
    // Nobody but this process talks to it: no authentication, no browsing.
    bool wrote =
        WriteText(root_ + "/cupsd.conf", "Listen " + sock +
                                             "\n"
                                             "LogLevel debug\n"
                                             "Browsing No\n"
                                             "BrowseLocalProtocols none\n"
                                             "WebInterface No\n"
                                             "DefaultAuthType None\n"
                                             "<Location />\n"
                                             "  Order allow,deny\n"
                                             "  Allow all\n"
                                             "</Location>\n"
                                             "<Policy default>\n"
                                             "  <Limit All>\n"
                                             "    Order deny,allow\n"
                                             "  </Limit>\n"
                                             "</Policy>\n") &&
        WriteText(root_ + "/cups-files.conf",
                  "ServerRoot " + root_ + "\nRequestRoot " + root_ + "/spool\nCacheDir " + root_ +
                      "/cache\nStateDir " + root_ + "/state\nTempDir " + root_ +
                      "/tmp\nAccessLog " + root_ + "/log/access_log\nErrorLog " + root_ +
                      "/log/error_log\nPageLog " + root_ + "/log/page_log\nFileDevice Yes\n");
    if (!wrote) {
        *why = "cannot write the configuration in " + root_;
        // The reason is written before this call, as Stop removes the tree and clears root_.
        Stop();
        return false;
    }

    // The client side: this scheduler, and no default of the user's own.
    for (const char* name : {"CUPS_SERVER", "HOME", "LPDEST", "PRINTER"}) {
        const char* v = std::getenv(name);
        // An unset variable is saved as a single zero byte, which no environment value can
        // contain, and so stays distinct from one that is set but empty.
        savedEnv_.emplace_back(name, v ? std::string(v) : std::string(1, '\0'));
    }
    setenv("CUPS_SERVER", sock.c_str(), 1);
    setenv("HOME", root_.c_str(), 1);
    unsetenv("LPDEST");
    unsetenv("PRINTER");

    // With -f cupsd stays in the foreground, so pid_ remains the scheduler's own; a daemon would
    // leave only the id of a parent that has ended.
    pid_ = Spawn(
        {"/usr/sbin/cupsd", "-f", "-c", root_ + "/cupsd.conf", "-s", root_ + "/cups-files.conf"},
        root_ + "/log/cupsd.out", false);
    if (pid_ > 0)
        pidfd_ =
            static_cast<int>(syscall(SYS_pidfd_open, pid_, 0)); // glibc's wrapper lacks C linkage
    if (pid_ <= 0 || pidfd_ < 0) {
        *why = std::string("cannot run /usr/sbin/cupsd: ") + std::strerror(errno);
        Stop();
        return false;
    }
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartMs);
    while (!CanConnect(sock)) {
        pollfd p{pidfd_, POLLIN, 0};
        // The poll is both the 10 ms pause between attempts and the watch for an early death, so a
        // scheduler that quits at once is reported without waiting out kStartMs.
        if (poll(&p, 1, 10) > 0 || std::chrono::steady_clock::now() > end) {
            *why = "cupsd did not start: " + Errors(ReadText(root_ + "/log/cupsd.out"), 5) +
                   Errors(ReadText(root_ + "/log/error_log"), 5);
            Stop();
            return false;
        }
    }
    return true;
}

void TestCupsd::Stop()
{
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        pollfd p{pidfd_, POLLIN, 0};
        // With no descriptor to wait on, SIGKILL follows at once; otherwise only if the process
        // outlives kStopMs.
        if (pidfd_ < 0 || poll(&p, 1, kStopMs) <= 0)
            kill(pid_, SIGKILL);
        // Reaps the child, which would stay a zombie otherwise.
        waitpid(pid_, nullptr, 0);
    }
    if (pidfd_ >= 0)
        close(pidfd_);
    // Cleared so that a second Stop finds nothing to signal or close.
    pid_ = -1;
    pidfd_ = -1;
    if (!root_.empty()) {
        std::error_code ec;
        fs::remove_all(root_, ec);
        root_.clear();
    }
    for (const auto& [name, value] : savedEnv_) {
        if (value == std::string(1, '\0'))
            unsetenv(name.c_str());
        else
            setenv(name.c_str(), value.c_str(), 1);
    }
    savedEnv_.clear();
}

int TestCupsd::Run(const std::vector<std::string>& argv, std::string* out)
{
    // Lies in the scheduler's tree, so a successful Start must come first. Each run truncates it,
    // and unlike a pipe it cannot fill up and block the command.
    const std::string file = root_ + "/run.out";
    pid_t pid = Spawn(argv, file, true);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) {
        *out = "cannot run " + argv[0];
        return -1;
    }
    *out = ReadText(file);
    // A command killed by a signal gives -1 like one that could not be spawned, but its output is
    // still in out.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

RawListener::RawListener()
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // The port is still 0 from the zeroed address, so the system picks a free one and getsockname
    // tells which. Listening starts here so that a client can connect before Receive is called.
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 4) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        close(fd);
        return;
    }
    fd_ = fd;
    port_ = ntohs(a.sin_port);
}

RawListener::~RawListener()
{
    if (fd_ >= 0)
        close(fd_);
}

std::string RawListener::Uri() const { return "socket://127.0.0.1:" + std::to_string(port_); }

// Takes one connection and reads it to its end. True means the sender closed it in time; on false,
// bytes may hold the part that came before the timeout or error.
bool RawListener::Receive(int timeoutMs, std::string* bytes)
{
    using Clock = std::chrono::steady_clock;
    auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // One deadline covers the accept and all the reads: of 1000 ms, 300 spent waiting for the
    // connection leave 700. It stops at 0 because poll takes a negative timeout as forever.
    auto left = [&] {
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        return ms.count() > 0 ? static_cast<int>(ms.count()) : 0;
    };
    bytes->clear();
    pollfd p{fd_, POLLIN, 0};
    if (fd_ < 0 || poll(&p, 1, left()) <= 0)
        return false;
    int c = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0)
        return false;
    char buf[64 * 1024];
    bool ended = false;
    for (;;) {
        pollfd q{c, POLLIN, 0};
        if (poll(&q, 1, left()) <= 0)
            break;
        ssize_t n = read(c, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // Zero bytes mean the sender has finished; a negative count is an error, and the data
            // is not complete.
            ended = n == 0;
            break;
        }
        bytes->append(buf, static_cast<std::size_t>(n));
    }
    close(c);
    return ended;
}
