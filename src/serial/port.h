// The communications parameters and the port's opening and closing. The
// driver itself is comdrv.h, the menu commmenu.h.
#pragma once
#include "serial/comdrv.h"

extern int16_t PortOpened;

int OpenPort(); // 1 open (or already open); a failure ends the program
// OpenPort's open without its screen: ComOk (also when already open), else
// the driver's status for the caller to tell.
int OpenPortStatus();
// Called by ExitProg (registered at the first OpenPort).
void ClosePort();
// The screen for a ComOpen status other than 0, with the host's reason on
// row 14 for a device that is missing or refused; ends the program (status 1).
[[noreturn]] void ShowOpenFail(int status);
// The baud rate and parity settings as shown: 0 and "?" when out of range.
long CurBaud();
const char* ParityName();
