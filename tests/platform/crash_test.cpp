// The crash handler: a signal that ends the program at once still gives
// the serial line back (termios, exclusive use, lock) and ends the process
// with that signal; so does a library that ends the process with exit().
#include "platform/crash.h"
#include "platform/safefile.h"
#include "platform/uart/ttyline.h"
#include "support/ptypair.h"
#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

// How the child ends after the line is opened and the handler installed.
enum { ByExit = -1 };

void Fault(int how)
{
    if (how == ByExit)
        exit(0); // as Xlib does when the X server goes away
    if (how == 0) {
        // a real fault, not a sent signal: a store to a page without access
        void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        *static_cast<volatile int*>(page) = 1;
    }
    raise(how);
}

TEST(Crash, SignalsGiveTheLineBackAndKeepTheirStatus)
{
    // 0 is a real fault; a sanitizer turns it into its report and abort(),
    // so SIGABRT is its end there
    const int cases[] = {SIGSEGV, SIGABRT, SIGQUIT, SIGBUS, SIGFPE,
                         SIGPIPE, SIGUSR1, SIGALRM, 0,      ByExit};
    for (int how : cases) {
        SCOPED_TRACE(how == ByExit ? "exit()" : how ? strsignal(how) : "a real fault");
        PtyPair pty = OpenPtyPair();
        int master = pty.master;
        ASSERT_GE(master, 0);
        std::string slave = pty.slave;
        int keep = open(slave.c_str(), O_RDWR | O_NOCTTY); // keeps the pty's settings
        ASSERT_GE(keep, 0);
        struct termios before;
        ASSERT_EQ(tcgetattr(keep, &before), 0);

        int pipefd[2];
        ASSERT_EQ(pipe(pipefd), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(pipefd[0]);
            struct rlimit nocore = {0, 0};
            setrlimit(RLIMIT_CORE, &nocore);
            HostLine* line = NewTtyLine(slave);
            std::string err;
            if (line->Open(&err) != 0)
                _exit(3);
            line->Configure({9600, 7, ParEven, 1});
            CrashInit();
            char ok = 1;
            if (write(pipefd[1], &ok, 1) != 1)
                _exit(4);
            Fault(how);
            _exit(5);
        }
        close(pipefd[1]);
        char ok = 0;
        EXPECT_EQ(read(pipefd[0], &ok, 1), 1); // the line was open and changed
        close(pipefd[0]);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        if (how == ByExit) {
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 0);
        } else {
            ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
            if (how)
                EXPECT_EQ(WTERMSIG(status), how);
            else
                EXPECT_TRUE(WTERMSIG(status) == SIGSEGV || WTERMSIG(status) == SIGABRT)
                    << WTERMSIG(status);
        }

        struct termios after;
        ASSERT_EQ(tcgetattr(keep, &after), 0);
        EXPECT_EQ(after.c_iflag, before.c_iflag);
        EXPECT_EQ(after.c_oflag, before.c_oflag);
        EXPECT_EQ(after.c_cflag, before.c_cflag);
        EXPECT_EQ(after.c_lflag, before.c_lflag);
        EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before));
        int excl = -1;
        ASSERT_EQ(ioctl(keep, TIOCGEXCL, &excl), 0);
        EXPECT_EQ(excl, 0);
        EXPECT_EQ(flock(keep, LOCK_EX | LOCK_NB), 0);
        close(keep);
        close(master);
    }
}

// The temporaries of output files still open go with the crash; a file
// committed before it stays, and so does an abandoned one's old target.
TEST(Crash, SignalsRemoveTheOpenTemporaries)
{
    const int cases[] = {SIGSEGV, SIGABRT, SIGQUIT, 0, ByExit};
    for (int how : cases) {
        SCOPED_TRACE(how == ByExit ? "exit()" : how ? strsignal(how) : "a real fault");
        char tmpl[] = "/tmp/crashtemps.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        std::string dir = tmpl;
        auto in = [&](const char* name) { return dir + "/" + name; };
        {
            FILE* f = fopen(in("old.grf").c_str(), "w");
            ASSERT_NE(f, nullptr);
            fputs("old graph", f);
            fclose(f);
        }
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            struct rlimit nocore = {0, 0};
            setrlimit(RLIMIT_CORE, &nocore);
            static SafeFile kept, dropped, dump, graph;
            if (SafeOpen(&kept, in("kept.dmp").c_str()) || SafePuts(&kept, "kept") ||
                SafeCommit(&kept))
                _exit(3);
            if (SafeOpen(&dropped, in("old.grf").c_str()))
                _exit(4);
            SafeAbandon(&dropped);
            if (SafeOpen(&dump, in("glytab.dmp").c_str()) ||
                SafeOpen(&graph, in("old.grf").c_str()) || SafePuts(&graph, "half"))
                _exit(5);
            CrashInit();
            Fault(how);
            _exit(6);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(how == ByExit ? WIFEXITED(status) && WEXITSTATUS(status) == 0
                                  : WIFSIGNALED(status))
            << status;
        std::set<std::string> left;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            left.insert(e.path().filename().string());
        EXPECT_EQ(left, (std::set<std::string>{"kept.dmp", "old.grf"}));
        std::filesystem::remove_all(dir);
    }
}

} // namespace
