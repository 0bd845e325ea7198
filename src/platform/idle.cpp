// Poll points, the idle call and the break request.
#include "platform/idle.h"
#include "platform/clock.h"
#include "platform/conbackend.h"
#include "platform/console.h"
#include "platform/hw.h"
#include "platform/process.h"
#include "platform/vga.h"
#include "platform/vgadev.h"
#include <cerrno>
#include <csignal>
#include <poll.h>

namespace {

volatile sig_atomic_t BreakFlag = 0;
void (*Handler)() = nullptr;
bool InHandler = false;

void OnSignal(int) { BreakFlag = 1; }

} // namespace

void BrkInit()
{
    struct sigaction sa = {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
}

void BrkInstall(void (*handler)()) { Handler = handler; }
bool BrkPending() { return BreakFlag != 0; }
void BrkRaise() { BreakFlag = 1; }

void PlatPoll()
{
    HwPoll();
    VgaPump();
    if (BreakFlag && !InHandler) {
        BreakFlag = 0;
        InHandler = true;
        if (Handler) {
            Handler();          // ExitProg: does not come back
        } else {
            ConClose();
            PlatExit(1);
        }
        InHandler = false;
    }
}

void PlatIdle(int ms)
{
    ConFlush();
    VgaFlush();
    if (ClkIsFake()) {
        ClkAdvanceUs((int64_t)ms * 1000);
        if (ConCurrent())
            ConCurrent()->Idle(ms);
    } else if (!BreakFlag) {
        struct pollfd fds[8];
        int n = 0;
        ConBackend* b = ConCurrent();
        bool term = b && b->PollFd() >= 0;
        if (term)
            fds[n++] = {b->PollFd(), POLLIN, 0};
        int vga = VgaPollFd();
        if (vga >= 0)
            fds[n++] = {vga, POLLIN, 0};
        n += HwPollFds(fds + n, 8 - n);
        if (poll(fds, (nfds_t)n, ms) < 0) {
            if (errno != EINTR)
                ClkSleepUs((int64_t)ms * 1000);
        } else if (term && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))) {
            // The user's terminal is gone: nobody can answer any more, and
            // polling it again would return at once, for ever.
            BreakFlag = 1;
        }
    }
    PlatPoll();
}
