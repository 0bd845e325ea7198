// The single way out once the screen is in use. ExitProg knows no
// subsystem: each one registers its closer when it changes the host, and
// ExitProg runs them in the order of the steps below, writes the queued
// notes, and stops the emulated PC (PcStop), which tells a serial line's
// failure last.
#pragma once

enum ExitStep {
    ExitPort,     // the serial port, the UART, the 8259 mask and vector
    ExitFiles,    // the dump and graph files, empty outputs removed
    ExitGraphics, // the graphics screen, when it is shown
    ExitScreen,   // the text mode, attribute and cursor saved at start-up
    ExitSteps
};

// Adds a closer to a step; a step runs its closers in the order they came,
// and a closer registered again is held once. Closers must do nothing when
// there is nothing to close: ExitProg may run more than once in the tests.
void OnExit(ExitStep step, void (*closer)());

[[noreturn]] void ExitProg(int status);
void BrkHandler();
// Queues a line for the standard error stream; ExitProg writes the queued
// lines after the terminal is restored, so the user can read them.
void ExitNote(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// ExitNote, then ExitProg(status).
[[noreturn]] void ExitProgMsg(int status, const char* fmt, ...)
    __attribute__((format(printf, 2, 3)));
// An allocated copy of text, or ExitProgMsg(1) with the message fmt (given
// the program name and text) when there is no memory for it.
char* DupOrDie(const char* text, const char* fmt);
