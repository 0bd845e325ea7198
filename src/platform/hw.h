// The emulated PC hardware's hooks into the poll points (ports.h, uart
// and pic live beside this). Implemented by the serial hardware files.
#pragma once
#include <cstdint>
struct pollfd;

// Move host bytes into the UARTs and dispatch pending interrupts.
void HwPoll();
// Add the descriptors the idle call should wake on (host lines that are
// taking bytes); returns how many were written, at most max.
int HwPollFds(struct pollfd* fds, int max);
// What the idle call's poll found on the descriptors HwPollFds gave.
void HwPollDone(const struct pollfd* fds, int n);
// When the devices next need a poll point although no descriptor wakes
// (a lost serial line looked for once a second, a line being read in
// blocks), on the ClkNowUs clock; -1 when nothing is due. The idle call
// need not wake before it.
int64_t HwNextDueUs();
