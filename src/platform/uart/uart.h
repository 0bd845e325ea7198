// The 8250 UART as a driver sees it: the register offsets from the port's
// base and their bits, and the standard COM addresses and lines (3F8h COM1,
// 2F8h COM2, 3E8h COM3, 2E8h COM4; IRQ 4 for COM1/COM3, IRQ 3 for
// COM2/COM4). The emulated UARTs behind these registers are uart.cpp.
#pragma once
#include <cstdint>

enum {
    UartRbr = 0,
    UartThr = 0,
    UartDll = 0,
    UartIer = 1,
    UartDlm = 1,
    UartIir = 2,
    UartFcr = 2, // written: the FIFO control of a 16550, which an 8250 ignores
    UartLcr = 3,
    UartMcr = 4,
    UartLsr = 5,
    UartMsr = 6,
    UartScr = 7
};
enum {
    LcrDlab = 0x80,
    McrDtr = 0x01,
    McrRts = 0x02,
    McrOut1 = 0x04,
    McrOut2 = 0x08,
    McrLoop = 0x10,
    McrUnused = 0xe0, // read as 0 on every 8250: set, nothing answers there
    LsrDr = 0x01,
    LsrOe = 0x02,
    LsrThre = 0x20,
    LsrTemt = 0x40,
    MsrCts = 0x10,
    MsrDsr = 0x20,
    MsrRi = 0x40,
    MsrDcd = 0x80,
    IerRda = 0x01,
    FcrClearRx = 0x02
};

extern const uint16_t ComStdBase[4];
extern const int ComStdIrq[4];
