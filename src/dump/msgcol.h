// Centring for the dump's message screens.
#pragma once

// The column that centres text on the screen; 1 for a text wider than the
// screen, which then runs on to the next row.
int CentreCol(const char* text);
