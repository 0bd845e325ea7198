// The crash handler: restores the serial lines (TtyEmergencyRestore) and
// the terminal (TermEmergencyRestore) and removes the open temporary files
// (SafeRemoveTemps), then re-raises the signal with its default action.
// The same steps run when a library ends the process with exit() (Xlib,
// when the X server goes away under the window).
#include "platform/crash.h"
#include "platform/console/termconsole.h"
#include "platform/safefile.h"
#include "platform/uart/ttyline.h"
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace {

const int Fatal[] = {SIGQUIT,   SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,   SIGABRT,
                     SIGTRAP,   SIGSYS,  SIGPIPE, SIGUSR1, SIGUSR2,  SIGALRM,
                     SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGSTKFLT};

struct sigaction Old[NSIG];

// A stack overflow faults on the normal stack; the handler runs on this.
alignas(16) char AltStack[64 * 1024];

void OnFatal(int sig, siginfo_t* info, void*)
{
    TtyEmergencyRestore();
    TermEmergencyRestore();
    SafeRemoveTemps();
    // A real fault goes on to the action found at start-up (the default,
    // or a sanitizer's report); a signal sent by someone gets the default.
    // The signal is blocked while this runs, so the raise takes effect as
    // the handler returns (a fault re-executes the instruction and faults
    // again, to the same end).
    if (info && info->si_code > 0) {
        sigaction(sig, &Old[sig], nullptr);
    } else {
        struct sigaction dfl;
        memset(&dfl, 0, sizeof dfl);
        dfl.sa_handler = SIG_DFL;
        sigaction(sig, &dfl, nullptr);
    }
    raise(sig);
}

void OnLibraryExit()
{
    TtyEmergencyRestore();
    TermEmergencyRestore();
    SafeRemoveTemps();
}

} // namespace

void CrashInit()
{
    // after a normal close both have nothing left to put back
    static bool atExit = false;
    if (!atExit) {
        atexit(OnLibraryExit);
        atExit = true;
    }
    stack_t ss = {};
    ss.ss_sp = AltStack;
    ss.ss_size = sizeof AltStack;
    sigaltstack(&ss, nullptr);
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_sigaction = OnFatal;
    sigfillset(&sa.sa_mask); // nothing else runs while the line is put back
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    for (int sig : Fatal) {
        // a signal ignored by whoever started the program stays ignored
        if (sigaction(sig, nullptr, &Old[sig]) != 0 || Old[sig].sa_handler == SIG_IGN)
            continue;
        sigaction(sig, &sa, nullptr);
    }
}
