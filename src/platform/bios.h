// The BIOS data area's table of serial port base addresses: four 16-bit
// words at 0040h:0000h, COM1-COM4, 0 where the machine has no such port.
#pragma once
#include <cstdint>

// A word of memory; only the COM table (0040h:0000h-0007h) is populated,
// everything else reads 0.
uint16_t peekw(unsigned seg, unsigned off);

void BiosSetCom(int com, uint16_t base); // filled by PcStart
