// Poll points and the idle call.
//  PlatPoll: delivers what is pending (host bytes into the UARTs, their
//  interrupts to the installed handlers) and turns a break request into
//  the installed break handler. Cheap; never blocks.
//  PlatIdle: for loops that have nothing to do: sleeps until a key, a
//  serial byte or a signal arrives, or at most ms milliseconds pass, then
//  runs a poll point.
#pragma once

void PlatPoll();
void PlatIdle(int ms = 20);

// Break request (Ctrl-C, SIGTERM, SIGHUP): the signal only sets a flag;
// the next poll point calls the handler. Before a handler is installed a
// break restores the console and ends the process with status 1.
void BrkInit();                         // install the signal handlers (before the console opens)
void BrkInstall(void (*handler)());
bool BrkPending();
void BrkRaise();                        // what the signal handler does; also for tests
