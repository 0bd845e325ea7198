// The keyboard buffer: a ring of key words, low byte ASCII, high byte the
// scan code of an extended key (then the ASCII byte is 0).
#include "platform/keybuf.h"

namespace {

int Ring[KbdSize];
int Head = 0, Count = 0;
int Second = -1; // the scan code of an extended key whose 0 was read

bool Put(int word)
{
    if (Count == KbdSize)
        return false;
    Ring[(Head + Count++) % KbdSize] = word;
    return true;
}

} // namespace

bool KbdPut(int ascii) { return (ascii & 0xff) != 0 && Put(ascii & 0xff); }
bool KbdPutExt(int scan) { return Put((scan & 0xff) << 8); }
bool KbdPutWord(int word) { return word > 0xff ? KbdPutExt(word >> 8) : KbdPut(word); }

int KbdGet()
{
    if (Second >= 0) {
        int s = Second;
        Second = -1;
        return s;
    }
    if (Count == 0)
        return -1;
    int w = Ring[Head];
    Head = (Head + 1) % KbdSize;
    Count--;
    if (w & 0xff)
        return w & 0xff;
    Second = w >> 8;
    return 0;
}

bool KbdHit() { return Second >= 0 || Count > 0; }
int KbdFree() { return KbdSize - Count; }

void KbdClear()
{
    Head = Count = 0;
    Second = -1;
}
