// The communications parameters, the port's opening and closing, and the
// communications menu. The driver itself is comdrv.h.
#pragma once
#include "serial/comdrv.h"

extern int16_t PortOpened;

int OpenPort();         // 1 open (or already open); a failure ends the program
void ClosePort();       // called by ExitProg
void CommMenu();
int CantChgProfile(const char* what);
void DropInput();       // empties the receive ring

// Writes one line on stderr naming the device and the host's error when the
// host refused or lost the serial line during the run (nothing otherwise).
// For ExitProg, after the terminal is restored.
void ReportHostError();
