// The terminal's key sequences, each table written once.
#include "platform/console/termkeys.h"
#include "platform/keybuf.h"

namespace {

struct Final {
    char final;
    // With this set, a row matches only when the caller passes ss3, so 'P' after CSI finds no key
    // while 'A' gives KeyUp either way.
    bool ss3Only;
    int scan;
};
const Final Finals[] = {
    {'A', false, KeyUp},    {'B', false, KeyDown},  {'C', false, KeyRight}, {'D', false, KeyLeft},
    {'H', false, KeyHome},  {'F', false, KeyEnd},   {'P', true, KeyF1},     {'Q', true, KeyF1 + 1},
    {'R', true, KeyF1 + 2}, {'S', true, KeyF1 + 3},
};

struct Tilde {
    int n, scan;
};
// Home and End each have two numbers: 1 and 7 both give KeyHome, 4 and 8 KeyEnd. A number without
// a row, such as 2, makes the lookup return -1.
const Tilde Tildes[] = {{1, KeyHome}, {7, KeyHome}, {4, KeyEnd}, {8, KeyEnd},
                        {3, KeyDel},  {5, KeyPgUp}, {6, KeyPgDn}};

} // namespace

int TermKeyOfByte(int b)
{
    if (b == '\r' || b == '\n')
        return KeyEnter;
    if (b == 127 || b == 8)
        return KeyBksp;
    return b;
}

int TermKeyOfFinal(char final, bool ss3)
{
    for (const Final& f : Finals)
        if (f.final == final && (ss3 || !f.ss3Only))
            return f.scan;
    return -1;
}

int TermKeyOfTilde(int n)
{
    for (const Tilde& t : Tildes)
        if (t.n == n)
            return t.scan;
    return -1;
}
