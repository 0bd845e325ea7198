// RunApart: fork, the work in the child, its answer through a pipe.
#include "platform/apart.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

// Writes all of n bytes; false when the reader is gone.
static bool WriteAll(int fd, const char* p, size_t n)
{
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        p += w;
        n -= size_t(w);
    }
    return true;
}

[[noreturn]] static void Child(int fd, std::string (*work)(void*), void* ctx)
{
    for (int sig = 1; sig < NSIG; ++sig) {
        struct sigaction old;
        if (sig != SIGKILL && sig != SIGSTOP && sigaction(sig, nullptr, &old) == 0 &&
            old.sa_handler != SIG_IGN) {
            struct sigaction dfl = {};
            dfl.sa_handler = SIG_DFL;
            sigemptyset(&dfl.sa_mask);
            sigaction(sig, &dfl, nullptr);
        }
    }
    signal(SIGPIPE, SIG_IGN); // a parent gone: the write fails, nothing more
    std::string answer = work(ctx);
    _exit(WriteAll(fd, answer.data(), answer.size()) ? 0 : 1);
}

ApartResult RunApart(std::string (*work)(void* ctx), void* ctx, std::string* answer)
{
    answer->clear();
    int fd[2];
    if (pipe2(fd, O_CLOEXEC) != 0)
        return ApartNoChild;
    pid_t pid = fork();
    if (pid < 0) {
        close(fd[0]);
        close(fd[1]);
        return ApartNoChild;
    }
    if (pid == 0) {
        close(fd[0]);
        Child(fd[1], work, ctx);
    }
    close(fd[1]);
    char buf[4096];
    for (;;) {
        ssize_t n = read(fd[0], buf, sizeof buf);
        if (n > 0)
            answer->append(buf, size_t(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    close(fd[0]);
    int status = 0;
    pid_t got;
    while ((got = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    if (got < 0) // children not waited for (SIGCHLD ignored): the answer tells
        return answer->empty() ? ApartNoAnswer : ApartDone;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ApartDone : ApartNoAnswer;
}
