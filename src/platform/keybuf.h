// The PC's keyboard buffer, as the BIOS kept it: up to KbdSize keys in the
// order they were typed, each an ASCII code or, for an extended key, its
// scan code. Fed by whatever stands in for the keyboard (the console's
// backend, a graphics window, the terminal's replies); read in the PC's
// two-code form, an extended key as 0 and then its scan code.
#pragma once

// The scan codes of the extended keys, and the ASCII codes of keys that
// have no glyph.
enum {
    KeyUp = 72,
    KeyDown = 80,
    KeyLeft = 75,
    KeyRight = 77,
    KeyPgUp = 73,
    KeyPgDn = 81,
    KeyDel = 83,
    KeyHome = 71,
    KeyEnd = 79,
    KeyF1 = 59,
    KeyF10 = 68
};
enum { KeyBksp = 8, KeyTab = 9, KeyEnter = 13, KeyCtrlU = 21, KeyEsc = 27 };

enum { KbdSize = 15 }; // the BIOS's 32 bytes hold 15 keys

// A key into the buffer; false when it is full and the key is lost.
bool KbdPut(int ascii);   // 1-255
bool KbdPutExt(int scan); // read as 0, then scan
// A key as the BIOS keeps it, for tables of keys: an ASCII code, or an
// extended key's scan code in the high byte (KeyExt).
constexpr int KeyExt(int scan) { return scan << 8; }
bool KbdPutWord(int word);
// The next code, -1 when none: an extended key's 0, then its scan code.
int KbdGet();
bool KbdHit();   // a code waiting
int KbdFree();   // keys that would still fit
void KbdClear(); // a new keyboard: nothing waiting
