// Meter detection: waits until a meter's idle display text is seen and
// records which model it is.
#pragma once

#include "base/settings.h" // the meter types
#include "meter/ask.h"

// Text of the wait screen; "Waiting on meter" unless a caller swaps it.
extern const char* WaitText;
extern const char WaitTextDefault[]; // "Waiting on meter"

enum { NumOneTouchWords = 8, NumProfileWords = 17 };
extern const char* const OneTouchWords[NumOneTouchWords];
struct ProfileWord {
    const char* text;
    int len; // characters compared
};
extern const ProfileWord ProfileWords[NumProfileWords];

// The idle-text tests on one received line.
int IsOneTouchIdle(const char* line);
int IsProfileIdle(const char* line);

// Opens the port, shows the wait screen and waits for an idle text.
// onlyKnown 1: accept only the model Settings.meter names (when it names
// one). 1 when a meter was seen and the following line read whole; 0 after
// ESC, a receive error or an over-long line.
int WaitMeter(int onlyKnown);

// The wait itself, on a port already open, with no screen: input dropped,
// lines read until an idle text, then the next line. 1 or 0 as WaitMeter.
int SyncMeter(const MeterAsk& a, int onlyKnown);
