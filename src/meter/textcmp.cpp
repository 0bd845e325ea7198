// Letter-case-blind comparisons of meter texts.
#include "meter/textcmp.h"

// Compares texts by folding a to z onto A to Z and leaving other bytes alone, so the result does
// not depend on the locale.
static int Up(unsigned char c)
{
    return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
}

int TextNIEq(const char* a, const char* b, int n)
{
    for (int i = 0; i < n; i++) {
        if (Up(a[i]) != Up(b[i]))
            return 0;
        // The bytes matched, so both texts end here and nothing beyond is read.
        if (a[i] == '\0')
            return 1;
    }
    return 1;
}

int TextIEq(const char* a, const char* b)
{
    for (;; a++, b++) {
        if (Up(*a) != Up(*b))
            return 0;
        if (*a == '\0')
            return 1;
    }
}
