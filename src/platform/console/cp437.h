// Code page 437, the program's character set, against the host's: the
// glyph of every byte, its ASCII stand-in for terminals that cannot show
// Unicode, and the byte a typed character stands for.
#pragma once

extern const wchar_t Cp437Glyph[256];
// The byte 32-126 or 128-255 whose glyph is w, or -1.
int Cp437FromWide(wchar_t w);
// A printable ASCII character close to the byte's glyph: the glyph itself
// when it is ASCII, '-' '|' '+' for box lines, '#' for blocks, '?' else.
char Cp437Ascii(unsigned char b);

enum {
    Cp437NoForm = -1, // a character code page 437 has no byte for
    Cp437NeedMore = -2
}; // the start of a UTF-8 sequence, the rest not yet seen
// One typed character from the n (>= 1) bytes at b: a UTF-8 sequence when
// the bytes form one, else a single Latin-1 byte; bytes below 128 are
// themselves. *used gets the bytes taken. Returns the code page 437 byte,
// Cp437NoForm, or, unless final, Cp437NeedMore while b holds only the
// start of a UTF-8 sequence (final takes that start as Latin-1 instead).
int Cp437FromTyped(const unsigned char* b, int n, bool final, int* used);
