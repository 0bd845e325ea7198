// Poll points, the idle call, the break request and the key waits.
#include "platform/idle.h"
#include "platform/clock.h"
#include "platform/console/conbackend.h"
#include "platform/console/console.h"
#include "platform/crash.h"
#include "platform/keybuf.h"
#include "platform/pc.h"
#include "platform/process.h"
#include "platform/vga/vga.h"
#include "platform/vga/vgadev.h"
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

enum { FakeStepUs = 20000, ErrorPauseUs = 20000, MaxFds = 8 };

volatile sig_atomic_t BreakFlag = 0;
void (*Handler)() = nullptr;
bool InHandler = false;
int64_t WakeByUs = -1;
// Written by the signal handlers: a signal that comes just before the idle
// call blocks still wakes it, as the wait has no timeout.
int WakePipe[2] = {-1, -1};
struct sigaction CursesWinch; // the SIGWINCH handler curses installed
bool WinchWrapped = false;

// Asking the terminal for a key costs a system call, and ConKbhit runs
// before every character a download takes: the terminal is asked when the
// idle call saw it stir, after a key (more may be buffered), and otherwise
// at most every KeyLookUs while no idle call looks at it.
enum { KeyLookUs = 20000 };
bool KeyHint = true;
int64_t KeyLookedUs = 0;

void KeyHintFrom(bool ready)
{
    if (ready)
        KeyHint = true;
    else
        KeyLookedUs = ClkNowUs(); // the idle call looked: nothing
}

// One key from the backend into the buffer, which it reaches only empty:
// keys from elsewhere come first, and an extended key stays one key.
void LookForKey(ConBackend* b)
{
    int64_t now = ClkNowUs();
    if (!KeyHint && b->PollFd() >= 0 && now - KeyLookedUs < KeyLookUs)
        return;
    int k = b->HostKey();
    if (k == 0) {
        int scan = b->HostKey();
        if (scan >= 0)
            KbdPutExt(scan);
    } else if (k > 0) {
        KbdPut(k);
    }
    KeyLookedUs = now;
    KeyHint = k >= 0;
    ConNoteSize();
}

void Wake()
{
    if (WakePipe[1] >= 0) {
        int e = errno;
        ssize_t r = write(WakePipe[1], "", 1);
        (void)r;
        errno = e;
    }
}

void OnSignal(int)
{
    BreakFlag = 1;
    Wake();
}

void OnWinch(int sig)
{
    if (CursesWinch.sa_handler != SIG_DFL && CursesWinch.sa_handler != SIG_IGN)
        CursesWinch.sa_handler(sig);
    Wake();
}

// curses notes a resize in its own handler, installed when the terminal
// opened; ours runs it and then wakes the idle call.
void WrapWinch()
{
    if (WinchWrapped || WakePipe[1] < 0)
        return;
    WinchWrapped = true;
    struct sigaction sa = {};
    sigaction(SIGWINCH, nullptr, &CursesWinch);
    if (CursesWinch.sa_flags & SA_SIGINFO)
        return;
    sa.sa_handler = OnWinch;
    sa.sa_flags = CursesWinch.sa_flags & SA_RESTART;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGWINCH, &sa, nullptr);
}

} // namespace

void BrkInit()
{
    if (WakePipe[0] < 0 && pipe2(WakePipe, O_NONBLOCK | O_CLOEXEC) != 0)
        WakePipe[0] = WakePipe[1] = -1;
    struct sigaction sa = {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    CrashInit();
}

void BrkInstall(void (*handler)()) { Handler = handler; }
void PlatIdleWakeBy(int64_t us) { WakeByUs = us; }
bool BrkPending() { return BreakFlag != 0; }
void BrkRaise() { BreakFlag = 1; }

void PlatPoll()
{
    PcPoll();
    VgaPump();
    if (BreakFlag && !InHandler) {
        BreakFlag = 0;
        InHandler = true;
        if (Handler) {
            Handler(); // ExitProg: does not come back
        } else {
            ConClose();
            PlatExit(1);
        }
        InHandler = false;
    }
}

void PlatIdle()
{
    ConFlush();
    VgaFlush();
    if (ClkIsFake()) {
        // a real line under the tests' clock is only looked at
        struct pollfd fds[MaxFds];
        int n = PcPollFds(fds, MaxFds);
        if (n > 0 && poll(fds, (nfds_t)n, 0) > 0)
            PcPollDone(fds, n);
        ClkAdvanceUs(FakeStepUs);
        if (ConCurrent())
            ConCurrent()->Idle(FakeStepUs / 1000);
    } else if (!BreakFlag) {
        struct pollfd fds[MaxFds];
        int n = 0;
        ConBackend* b = ConCurrent();
        bool term = b && b->PollFd() >= 0;
        if (term) {
            WrapWinch();
            fds[n++] = {b->PollFd(), POLLIN, 0};
        }
        int vga = VgaPollFd();
        if (vga >= 0)
            fds[n++] = {vga, POLLIN, 0};
        int wake = -1;
        if (WakePipe[0] >= 0) {
            wake = n;
            fds[n++] = {WakePipe[0], POLLIN, 0};
        }
        int hw = n;
        n += PcPollFds(fds + n, MaxFds - n);
        int64_t due = PcNextDueUs();
        if (WakeByUs >= 0 && (due < 0 || WakeByUs < due))
            due = WakeByUs;
        int timeout = -1;
        if (due >= 0) {
            int64_t left = due - ClkNowUs();
            timeout = left <= 0 ? 0 : (int)((left + 999) / 1000);
        }
        int r = poll(fds, (nfds_t)n, timeout);
        if (r < 0) {
            if (errno == EINTR)
                KeyHintFrom(true); // a resize shows as a key
            else
                ClkSleepUs(ErrorPauseUs);
        } else {
            if (term)
                KeyHintFrom(fds[0].revents != 0);
            if (term && fds[0].revents) {
                // The user's terminal is gone: nobody can answer any more,
                // and polling it again would return at once, for ever.
                if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))
                    BreakFlag = 1;
            }
            if (wake >= 0 && fds[wake].revents) {
                char buf[64];
                while (read(WakePipe[0], buf, sizeof buf) > 0) {
                }
                KeyHintFrom(true);
            }
            if (r > 0)
                PcPollDone(fds + hw, n - hw);
        }
    }
    PlatPoll();
}

int ConKbhit()
{
    PlatPoll();
    ConBackend* b = ConCurrent();
    if (!b)
        return 0;
    VgaFlush(); // the picture as drawn, before the user answers it
    b->Flush();
    if (!KbdHit())
        LookForKey(b);
    return KbdHit();
}

int ConGetch()
{
    while (!ConKbhit())
        PlatIdle();
    return KbdGet();
}
