// The host devices behind the emulated serial ports, as the user is told
// of them: which device a UART stands for, whether its line is lost, why a
// port has no line, and the run's first host failure. The registers are
// uart.h; this is what the messages and the menus may ask besides.
#pragma once
#include <string>

// The device of the UART at I/O address base ("" when there is none).
const char* HostDevice(unsigned base);
// The UART's line went away while in use and is being looked for.
bool HostLineLost(unsigned base);
// Why COMn (0-3) has no line: the refusal of the device a UART asked for
// ("device: reason"), or, for a port without a UART, that it has no device
// (which then counts as the run's host failure too); "" when neither.
const char* HostRefusal(int com);
// The first host failure of the run on a serial line (a device refused, a
// line that went away), as one line naming the device; "" when there was
// none. PcStop tells it on stderr.
const char* HostErrorText();

// For the UARTs' host side: a host failure (the first is the run's), a
// device's refusal (a failure too), and both forgotten.
void HostNoteError(const std::string& text);
void HostNoteRefusal(const std::string& text);
void HostForget();
