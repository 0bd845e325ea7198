// The console backend on the user's terminal (ncurses). Internal to the
// platform.
#pragma once

struct ConBackend;
ConBackend* NewTermBackend(const char** why); // nullptr when the terminal can't be used

// For a crash handler: puts the user's terminal back (tty modes, plain
// attributes, the shell's screen or a cleared one, cursor shown) using
// write(2) and tcsetattr only, from strings prepared while the terminal
// console is open. Does nothing when it is not open, or a second time.
void TermEmergencyRestore();
