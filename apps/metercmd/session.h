// A run of glytab-meter: the emulated PC on the in-memory console the
// floors draw on (nobody reads it), the device it uses, a time limit on
// every wait for the meter, and the policy that answers the meter
// operations' questions (MeterAsk) as a script needs.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "meter/ask.h"

struct MeterSession {
    bool portGiven = false; // --port was given
    std::string portPath;   // the device path given with --port ("" a COM port)
    int64_t timeoutUs = 30000000;
    FILE* err = stderr;
    bool progress = false; // "Record n of m" on one line (stderr a terminal)
    // what happened
    bool timedOut = false;
    bool openFailed = false; // the port could not be opened
    bool synced = false;     // the meter's idle text was seen on this run
    int64_t deadline = 0;
    int shown = 0;       // the record count the progress line shows
    std::string summary; // the command's one line for -v
};

// The PC built (when it is not yet) with the in-memory console.
void SessionBegin(MeterSession& s);
// Ends the progress line and the idle wake.
void SessionEnd(MeterSession& s);

// The meter is heard from (a step begins): the time limit starts again.
void SessionTouch(MeterSession& s);

// The policy: the time limit stops a wait; the port is opened and the
// meter's idle text awaited once per run; a message is told on stderr and
// gives up what it is about, except those that only report (the length,
// the port's errors, the reformatting's); progress on stderr.
MeterAsk SessionAsk(MeterSession& s);

// The port for the messages: the device path given, else the COM port
// and its device ("COM2 (/dev/ttyUSB0)"), or the COM port alone when it
// has none.
std::string SessionPort(const MeterSession& s);
// "COM1 is /dev/ttyS0, COM2 is /dev/ttyUSB0, COM3 and COM4 have no
// device": which device each COM port is, on one line.
std::string SessionPortMap();
