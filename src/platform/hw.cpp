// The emulated PC's devices at the poll points. No devices are attached
// until the serial hardware registers its UARTs.
#include "platform/hw.h"

void HwPoll() {}
int HwPollFds(struct pollfd*, int) { return 0; }
