// The emulated PC: built once at start-up, stopped at the exit, and its
// devices' work at the poll points and in the idle call.
#pragma once
#include <cstdint>
struct pollfd;

// Builds the machine in order: the processor's interrupt flag and vectors,
// the 8259 at 20h/21h, a UART at each standard COM address whose host
// device exists (by the host line factory), the BIOS data area's COM table
// from the UARTs there. Before it, and after PcStop, no port answers (FFh)
// and the COM table is empty. A second call does nothing.
void PcStart();
// The counterpart at the exit: every host line is let go (the device's
// settings put back), the run's host failure (hoststate.h) is told on
// stderr as "name: text" once, and the machine is off.
void PcStop(const char* name);
// Tests: the machine off and built again from the current host line
// factory, host lines let go and a failure not yet told forgotten (after
// SetHostLineFactory, which leaves the machine as it is).
void PcReset();

// A poll point: host bytes into the UARTs and their receive interrupts to
// the installed handlers; a lost line looked for when due.
void PcPoll();
// The descriptors the idle call should wake on (host lines that would take
// bytes now, or that are only watched for a hang-up); how many were
// written, at most max.
int PcPollFds(struct pollfd* fds, int max);
// What the idle call's poll found on the descriptors PcPollFds gave.
void PcPollDone(const struct pollfd* fds, int n);
// When the devices next need a poll point although no descriptor wakes (a
// lost serial line looked for once a second, a line being read in blocks),
// on the ClkNowUs clock; -1 when nothing is due. The idle call need not
// wake before it.
int64_t PcNextDueUs();
