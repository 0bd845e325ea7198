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

void PlatPoll();
void PlatIdle();

// Break request (Ctrl-C, SIGTERM, SIGHUP): the signal only sets a flag;
// the next poll point calls the handler. Before a handler is installed a
// break restores the console and ends the process with status 1.
// Installs the signal handlers (before the console opens), the crash
// handler of platform/crash.h among them.
void BrkInit();
void BrkInstall(void (*handler)());
bool BrkPending();
void BrkRaise(); // what the signal handler does; also for tests
