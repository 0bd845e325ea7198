// A host line over a Linux tty or pty: raw mode, the frame and speed the
// UART is programmed with, exclusive use (TIOCEXCL and flock), DTR/RTS out
// and DSR/CTS/DCD in where the device has modem lines (a pty has none:
// they read as asserted). Everything is put back at Close.
#pragma once
#include "platform/hostline.h"
#include <string>

HostLine* NewTtyLine(const std::string& path);

// "path: reason" for an errno of the open, with a hint where the user can
// do something (the device's group for a permission error, another user
// for a busy device).
std::string TtyErrorText(const std::string& path, int err);

// Termios speed constant for a rate (the nearest standard one at or
// below it; 50 baud at least).
unsigned TtySpeed(long baud);
