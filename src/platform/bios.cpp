// The BIOS data area's COM table.
#include "platform/bios.h"

// Keeps four port base addresses and serves them as words at even linear addresses from 400h to
// 406h.
static uint16_t comBase[4];

uint16_t peekw(unsigned seg, unsigned off)
{
    // 0040h:0002h becomes 402h, which selects entry 1, COM2.
    unsigned lin = ((seg & 0xffff) << 4) + (off & 0xffff);
    if (lin >= 0x400 && lin + 1 < 0x408 && (lin & 1) == 0)
        return comBase[(lin - 0x400) / 2];
    return 0;
}

void BiosSetCom(int com, uint16_t base)
{
    if (com >= 0 && com < 4)
        comBase[com] = base;
}
