// The terminal console on a pty of its own, in a child process: what it
// leaves on the terminal when it closes and when a crash handler calls
// TermEmergencyRestore.
#include "platform/console/termconsole.h"
#include "platform/console/console.h"
#include "platform/crash.h"
#include "support/ptypair.h"
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <string>
#include <vector>
#include <algorithm>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

const char Mark[] = "@@"; // written by the child just before the way out

enum Way { ByClose, ByCrashHandler, ByLibraryExit };

struct termios Before; // the child's terminal before the console took it

// Run last by exit(): the terminal must be back in the state it was in.
void CheckRestoredAtExit()
{
    struct termios now;
    tcgetattr(0, &now);
    if ((now.c_lflag & (ICANON | ECHO)) != (Before.c_lflag & (ICANON | ECHO)))
        _exit(5);
}

// Runs the console on a fresh pty with the given TERM and ends it by
// ConClose, by TermEmergencyRestore, or by a library calling exit() (as
// Xlib does when the X server goes away); returns what the terminal got after
// the mark (NULs of padding dropped) and sets *status to the child's exit
// status: 0, or the step that went wrong.
std::string RunOnPty(const char* term, Way way, int* status)
{
    PtyPair pty = OpenPtyPair();
    int m = pty.master;
    if (m < 0) {
        *status = -1;
        return "";
    }
    std::string slave = pty.slave;
    pid_t pid = fork();
    if (pid == 0) {
        setsid();
        int s = open(slave.c_str(), O_RDWR);
        dup2(s, 0);
        dup2(s, 1);
        setenv("TERM", term, 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        struct termios now;
        tcgetattr(0, &Before);
        atexit(CheckRestoredAtExit);
        CrashInit(); // as the start-up does before the terminal is taken
        const char* why = "";
        if (ConOpenTerminal(&why) != 0)
            _exit(2);
        ConPuts("text");
        ConFlush();
        tcgetattr(0, &now);
        if (now.c_lflag & ICANON)
            _exit(3);
        if (write(1, Mark, 2) != 2)
            _exit(4);
        if (way == ByLibraryExit)
            exit(0);
        if (way == ByCrashHandler)
            TermEmergencyRestore();
        else
            ConClose();
        CheckRestoredAtExit();
        _exit(0);
    }
    std::string out;
    for (;;) {
        struct pollfd p = {m, POLLIN, 0};
        if (poll(&p, 1, 5000) <= 0)
            break;
        char buf[4096];
        ssize_t n = read(m, buf, sizeof buf);
        if (n <= 0)
            break; // EIO: the child has gone
        out.append(buf, (size_t)n);
    }
    int ws = 0;
    waitpid(pid, &ws, 0);
    close(m);
    *status = WIFEXITED(ws) ? WEXITSTATUS(ws) : 100;
    size_t at = out.find(Mark);
    out = at == std::string::npos ? "" : out.substr(at + 2);
    std::string clean;
    for (char c : out)
        if (c != 0)
            clean += c;
    return clean;
}

TEST(TermConsole, WaysOutPutTheTerminalBack)
{
    struct {
        const char* term;
        Way way;
        std::vector<std::string> inOrder; // pieces the output holds, in this order
        std::string end;
    } cases[] = {
        // the shell's screen back, cursor shown
        {"xterm", ByCrashHandler, {"\x1b[?1049l"}, "\x1b[?12l\x1b[?25h"},
        {"xterm", ByLibraryExit, {"\x1b[?1049l"}, "\x1b[?12l\x1b[?25h"},
        {"xterm", ByClose, {"\x1b[?1049l"}, ""},
        // no alternate screen: cleared, cursor bottom-left, no padding marks
        {"vt100", ByCrashHandler, {"\x1b[H\x1b[J", "\x1b[24;1H"}, ""},
        {"vt100", ByLibraryExit, {"\x1b[H\x1b[J", "\x1b[24;1H"}, ""},
        {"vt100", ByClose, {"\x1b[H\x1b[J", "\x1b[24;1H"}, "\x1b[24;1H"},
    };
    for (auto& c : cases) {
        static const char* const ways[] = {" close", " crash handler", " exit()"};
        SCOPED_TRACE(std::string(c.term) + ways[c.way]);
        int status = -1;
        std::string out = RunOnPty(c.term, c.way, &status);
        EXPECT_EQ(status, 0);
        size_t at = 0;
        for (const std::string& piece : c.inOrder) {
            size_t f = out.find(piece, at);
            EXPECT_NE(f, std::string::npos) << "missing " << piece.substr(1) << " in " << out;
            at = f == std::string::npos ? at : f + piece.size();
        }
        EXPECT_EQ(out.find("$<"), std::string::npos);
        if (!c.end.empty()) {
            EXPECT_GE(out.size(), c.end.size());
            EXPECT_EQ(out.substr(out.size() - std::min(out.size(), c.end.size())), c.end);
        }
    }
}

} // namespace
