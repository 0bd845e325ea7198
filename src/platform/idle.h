// Poll points and the idle call.
//  PlatPoll: delivers what is pending (host bytes into the UARTs, their
//  interrupts to the installed handlers) and turns a break request into
//  the installed break handler. Cheap; never blocks.
//  PlatIdle: for loops that have nothing to do: blocks until a key, a
//  serial byte, a signal or a resize arrives, or the next deadline of the
//  emulated hardware comes (PcNextDueUs); with none it has no timeout.
//  Then runs a poll point. On the tests' fake clock it moves the clock by
//  a fixed step instead.
#pragma once
#include <cstdint>

void PlatPoll();
void PlatIdle();
// A time on the ClkNowUs clock by which the idle call returns even when
// nothing arrives (-1 none, the default): a caller's own time limit.
void PlatIdleWakeBy(int64_t us);

// The keyboard as the program reads it, from the key buffer (keybuf.h) in
// the PC's two-code form: an extended key arrives as 0 and then its scan
// code. ConKbhit never blocks: it runs a poll point, shows what was drawn
// (the picture as well, before the user answers it) and, when the buffer
// is empty, asks the console's backend for a key.
int ConKbhit();
int ConGetch(); // waits (idly) when no key is waiting

// Break request (Ctrl-C, SIGTERM, SIGHUP): the signal only sets a flag;
// the next poll point calls the handler. Before a handler is installed a
// break restores the console and ends the process with status 1.
// Installs the signal handlers (before the console opens), the crash
// handler of platform/crash.h among them.
void BrkInit();
void BrkInstall(void (*handler)());
bool BrkPending();
void BrkRaise(); // what the signal handler does; also for tests
