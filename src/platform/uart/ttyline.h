// A host line over a Linux tty or pty: refused when it is the program's
// own terminal (standard input, output or error, the controlling terminal,
// /dev/tty), whose raw mode would take the user's keys and Ctrl-C; raw mode, the frame and speed
// the UART is programmed with, exclusive use (TIOCEXCL and flock), DTR/RTS out and DSR/CTS/DCD in
// where the device has modem lines (a pty has none: they read as asserted). Everything is put back
// at Close; the same object may be opened again after a Close (a device that came back).
#pragma once
#include "platform/uart/hostline.h"
#include <string>

HostLine* NewTtyLine(const std::string& path);

// "path: reason" for an errno of the open, in words a user can act on
// (the device's group for a permission error, another program for a busy
// device, "not a serial device" for a file that is no tty).
std::string TtyErrorText(const std::string& path, int err);

// What a user refused a device of this mode and group (a named group when
// group is not empty) can do: join the group when its members may read and
// write the device, else nothing but ask its owner.
std::string TtyPermissionHint(unsigned mode, unsigned gid, const std::string& group);

// Termios speed constant for a rate (the nearest standard one at or
// below it; 50 baud at least).
unsigned TtySpeed(long baud);

// For a crash handler: puts every open tty line back as Close would
// (termios, modem lines, exclusive mode, lock) and closes it. Uses only
// async-signal-safe calls over state kept in plain globals.
void TtyEmergencyRestore();
