// Code page 437 glyphs for the console and the keyboard.
#pragma once

extern const wchar_t Cp437Glyph[256];
// The byte 32-126 or 128-255 whose glyph is w, or -1.
int Cp437FromWide(wchar_t w);
