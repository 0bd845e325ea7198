// Showing lines from the meter or a file on the dump's message screens.
#pragma once
#include <string>

// A line from the meter or a file as it can be shown: the console's
// control codes (bell, CR, LF) become '?', so a damaged line cannot ring
// or move the cursor.
std::string Showable(const char* text);
