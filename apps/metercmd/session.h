// The program's meter code run with no one at the keyboard: the emulated PC
// on the in-memory console, a time limit on every wait for the meter, and
// each message screen told on stderr and answered as a script needs.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct MeterSession {
    int64_t timeoutUs = 30000000;
    FILE* err = stderr;
    bool progress = false; // "Record n of m" on one line (stderr a terminal)
    // what happened
    bool timedOut = false;
    bool openFailed = false;           // the port could not be opened
    std::vector<std::string> messages; // each message screen's text
};

// The session the key source answers for; set by SessionBegin.
extern MeterSession* Session;

// The in-memory console and its key source over the emulated PC (started
// when it is not yet), so that the meter code can run.
void SessionBegin(MeterSession* s);
// Detaches the key source and the idle wake.
void SessionEnd();

// The meter is heard from (a step begins): the time limit starts again.
void SessionTouch();
// When the screen shows text, the keys are typed (once).
void SessionAnswer(const std::string& text, const std::string& keys);

// The last message screen's text, "" when none came.
std::string LastMessage();
