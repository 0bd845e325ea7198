// Ending the program at once with status 1 from a menu (no memory for a
// text the user entered, internal errors); the message goes to stderr.
#pragma once

// fmt usually begins "%s: " for the program name, which the caller passes.
[[noreturn]] void FatalExit(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// An allocated copy of text, or FatalExit with the message fmt (with the
// program name and text) when there is no memory.
char* DupOrDie(const char* text, const char* fmt);
