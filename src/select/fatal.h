// Copies of entered texts that end the program with status 1 when there is
// no memory for them; the message goes to stderr.
#pragma once

// An allocated copy of text, or ExitProgMsg with the message fmt (given the
// program name and text) when there is no memory.
char* DupOrDie(const char* text, const char* fmt);
