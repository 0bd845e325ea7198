// Small strict converters shared by the configuration, the communications
// menu, the dump parser and the graph file: backslash escapes, hexadecimal
// digits, decimal numbers with '.' or ',', digit runs (16-bit or capped), colour
// names. None allocates.
#pragma once
#include <cstdint>

// 0-15 for 0-9, a-f, A-F; -1 for anything else (codes 128-255 too).
int HexDigit(int ch);

// Decodes one item (a character or an escape sequence) at s into *out.
// Returns the characters consumed (1, 2, 3 or 6), 0 for a bad escape.
int CvtChar(const char* s, unsigned char* out);

// Decodes a whole text into buf (size bytes including the terminator that
// follows the bytes). Returns the byte count, which may include NULs, or -1
// for a bad escape or a text that does not fit.
int CvtStr(const char* text, unsigned char* buf, int size);

// Reads a decimal number: blanks ignored, one '.' or ',' separator. 1 on
// success; 0 on failure with the value read so far in *num, the offending
// character in *stop and, when name is given, a message on stderr. A
// number too large for a double fails with 0 in *num and the end of the
// text in *stop.
int CvtNum(const char* text, double* num, const char* name, char* stop);

// Colour number 0-15 of a colour name ("brightwhite" and "lightcyan" too),
// or -1.
int FindColor(const char* name);

// Case-insensitive comparisons over ASCII only (bytes 128-255 compare as
// themselves, whatever the locale).
int AsciiLower(int ch);
int AsciiEq(const char* a, const char* b);         // 1 when equal
int AsciiEqN(const char* a, const char* b, int n); // first n chars

// A run of decimal digits (none gives 0) as a 16-bit number that wraps, as
// the meter's own counters do; *end is set after the digits.
int16_t ScanDec(const char* p, const char** end);

// A run of decimal digits (none gives 0) whose value stops growing once it
// is above cap: the rest of the run is read and ignored, so a long run
// never overflows and stays out of the caller's range. cap at most
// LONG_MAX / 10 - 1. *end is set after the digits.
long ScanNum(const char* p, const char** end, long cap);

// ScanNum over digits with blanks among and around them skipped ("1 2"
// is 12, as typed times, dates and event numbers allow); *count gets the
// number of digits, so a caller can refuse too many. *end is set at the
// first character that is neither.
long ScanSpaced(const char* p, const char** end, long cap, int* count);
