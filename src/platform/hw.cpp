// The emulated PC's devices at the poll points: host bytes into the UARTs
// and their receive interrupts to the installed handlers.
#include "platform/hw.h"
#include "platform/uart.h"

void HwPoll() { UartPollAll(); }
int HwPollFds(struct pollfd* fds, int max) { return UartPollFds(fds, max); }
void HwPollDone(const struct pollfd* fds, int n) { UartPollDone(fds, n); }
int64_t HwNextDueUs() { return UartNextDueUs(); }
