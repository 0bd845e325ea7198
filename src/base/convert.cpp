// Escape sequences, hex digits, decimal numbers and colour names.
#include "base/convert.h"
#include "base/progname.h"
#include "base/settings.h"
#include "platform/printable.h"
#include <cmath>
#include <cstdio>

// Text is turned into bytes, numbers and colour numbers by functions that walk a NUL-terminated
// string from its front. CvtStr repeats CvtChar, which leans on Digits and HexDigit, while
// FindColor compares through AsciiEq and AsciiEqN, both folding case with AsciiLower. No function
// keeps state between calls, so they can be called in any order.
int AsciiLower(int ch)
{
    // A plain char may be negative; the mask brings it to 128-255, so -23 and 233 compare equal.
    ch &= 0xff;
    return (ch >= 'A' && ch <= 'Z') ? ch - 'A' + 'a' : ch;
}

int AsciiEqN(const char* a, const char* b, int n)
{
    for (int i = 0; i < n; i++) {
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return 0;
        // Both characters are equal here, so a NUL ends both strings and going on would read past
        // them.
        if (a[i] == 0)
            return 1;
    }
    return 1;
}

int AsciiEq(const char* a, const char* b)
{
    for (;; a++, b++) {
        if (AsciiLower(*a) != AsciiLower(*b))
            return 0;
        if (*a == 0)
            return 1;
    }
}

int HexDigit(int ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

// n digits of the given base at s, or -1 when one is missing or out of base.
static int Digits(const char* s, int n, int base)
{
    int v = 0;
    for (int i = 0; i < n; i++) {
        if (s[i] < '0' || s[i] >= '0' + base)
            return -1;
        v = v * base + (s[i] - '0');
    }
    return v;
}

// Named escapes are tried first, then \0t with three decimal or \0o with three octal digits, then
// two hex digits: \0t065, \0o101 and \41 all give 65. Since \f is taken as a form feed, \F1 gives
// 12 and then the character 1; the byte 0xF1 is written \0t241.
int CvtChar(const char* s, unsigned char* out)
{
    if (s[0] != '\\') {
        *out = (unsigned char)s[0];
        return 1;
    }
    switch (s[1]) {
    case 'E':
    case 'e': *out = 27; return 2;
    case 'F':
    case 'f': *out = 12; return 2;
    case 'N':
    case 'n': *out = 10; return 2;
    case 'R':
    case 'r': *out = 13; return 2;
    case 'T':
    case 't': *out = 9; return 2;
    case '\\': *out = '\\'; return 2;
    case '^': {
        int c = s[2] & 0xff;
        if (c >= 'a' && c <= 'z')
            c -= 'a' - 'A';
        // Codes 0 to 26 can be written this way: ^@ gives 0, ^A or ^a gives 1. A text that ends
        // after the caret is refused here too.
        if (c < '@' || c > 'Z')
            return 0;
        *out = (unsigned char)(c - 64);
        return 3;
    }
    default: break;
    }
    if (s[1] == '0' && (s[2] == 't' || s[2] == 'o')) {
        // Digits stops at a NUL as at any other wrong character, so a short text is not read past
        // its end. Values above 255 wrap: \0t300 gives 44.
        int v = Digits(s + 3, 3, s[2] == 't' ? 10 : 8);
        if (v < 0)
            return 0;
        *out = (unsigned char)(v % 256);
        return 6;
    }
    int hi = HexDigit(s[1] & 0xff);
    if (hi < 0)
        return 0;
    int lo = HexDigit(s[2] & 0xff);
    if (lo < 0)
        return 0;
    *out = (unsigned char)(hi * 16 + lo);
    return 3;
}

int CvtStr(const char* text, unsigned char* buf, int size)
{
    int n = 0;
    while (*text && n < size - 1) {
        int used = CvtChar(text, &buf[n]);
        if (used == 0)
            return -1;
        text += used;
        n++;
    }
    // Text left over means the loop ended for lack of room, one byte being kept for the
    // terminator.
    if (*text)
        return -1;
    if (size > 0)
        buf[n] = 0;
    return n;
}

int CvtNum(const char* text, double* num, const char* name, char* stop)
{
    // factor is the weight of the next decimal digit: "5,25" adds 5, then 2 * 0.1, then 5 * 0.01.
    double v = 0.0, factor = 0.0;
    bool frac = false;
    const char* p = text;
    for (; *p; p++) {
        char c = *p;
        if (c == ' ')
            continue;
        if (c == '.' || c == ',') {
            if (frac)
                break;
            frac = true;
            factor = 0.1;
            continue;
        }
        if (c >= '0' && c <= '9') {
            if (!frac) {
                v = v * 10 + (c - '0');
            } else {
                v = v + (c - '0') * factor;
                factor = factor * 0.1;
            }
            continue;
        }
        break;
    }
    // a number too long for a double is refused, not taken as infinity
    bool finite = std::isfinite(v);
    *num = finite ? v : 0.0;
    if (stop)
        *stop = *p;
    // An empty or blank text also gets here with 0 and counts as a success.
    if (*p == 0 && finite)
        return 1;
    if (name)
        fprintf(stderr, "%s: can't convert %s: %s\n", ProgName, name, Printable(text).c_str());
    return 0;
}

int FindColor(const char* name)
{
    for (int i = 0; i < 16; i++) {
        const char* cn = ColorName[i];
        if (AsciiEq(name, cn))
            return i;
        // Lets the blank inside the table's name be left out: for "brightwhite" the tails "white"
        // are compared. A bare "bright" is turned down by the test for a NUL.
        if (AsciiEqN(name, "bright", 6) && name[6] != 0 && name[6] != ' ' &&
            AsciiEqN(cn, "bright ", 7) && AsciiEq(cn + 7, name + 6))
            return i;
        if (AsciiEqN(name, "light", 5) && name[5] != 0 && name[5] != ' ' &&
            AsciiEqN(cn, "light ", 6) && AsciiEq(cn + 6, name + 5))
            return i;
    }
    return -1;
}

int16_t ScanDec(const char* p, const char** end)
{
    // Unsigned arithmetic makes the wrap well defined: "65535" comes back as -1 and "70000" as
    // 4464.
    uint16_t v = 0;
    while (*p >= '0' && *p <= '9')
        v = (uint16_t)(v * 10 + (*p++ - '0'));
    *end = p;
    return (int16_t)v;
}

long ScanNum(const char* p, const char** end, long cap)
{
    long v = 0;
    // The cap is tested before the digit is added, so the result may pass it by one digit: with
    // cap 99, "1234" stops at 123.
    for (; *p >= '0' && *p <= '9'; p++)
        if (v <= cap)
            v = v * 10 + (*p - '0');
    *end = p;
    return v;
}

long ScanSpaced(const char* p, const char** end, long cap, int* count)
{
    long v = 0;
    int n = 0;
    for (; *p == ' ' || (*p >= '0' && *p <= '9'); p++) {
        if (*p == ' ')
            continue;
        // Digits are counted even when the value no longer grows, leading zeros included: "007"
        // gives 7 with a count of 3.
        n++;
        if (v <= cap)
            v = v * 10 + (*p - '0');
    }
    *end = p;
    *count = n;
    return v;
}
