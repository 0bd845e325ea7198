// Centring and showing texts on the dump's message screens.
#pragma once
#include <string>

// The column that centres text on the screen; 1 for a text wider than the
// screen, which then runs on to the next row.
int CentreCol(const char* text);

// A line from the meter or a file as it can be shown: the console's
// control codes (bell, CR, LF) become '?', so a damaged line cannot ring
// or move the cursor.
std::string Showable(const char* text);
