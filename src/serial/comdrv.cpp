// The UART driver: open with its checks, the receive handler and ring,
// RTS flow control, polled sending, close that restores the machine.
#include "serial/comdrv.h"
#include "platform/bios.h"
#include "platform/clock.h"
#include "platform/pic.h"
#include "platform/ports.h"
#include "platform/uart/uart.h"
#include "serial/linenote.h"
#include "base/settings.h"
#include "ui/keys.h"
#include <cstdlib>

ComPortRec ComPort;

enum {
    McrOn = 0x0b,
    McrRtsOff = 0x09,
    IerRxOnly = 0x01,
    SendLimitUs = 10 * 1000000LL,
    PollPauseUs = 1000,
    DsrPauseUs = 10000
};

// The ring emptied and the overflow cleared, RTS up again.
static void EmptyRing()
{
    IntDisable();
    ComPort.RxCount = ComPort.RxHead = ComPort.RxTail = 0;
    ComPort.Overrun = 0;
    if (ComPort.RtsDropped) {
        outp(ComPort.Base + UartMcr, McrOn);
        ComPort.RtsDropped = 0;
    }
    IntEnable();
}

// The BIOS data area lists base as one of its COM ports.
static bool Listed(unsigned base)
{
    for (int i = 0; i < 4; i++)
        if (peekw(0x40, 2 * i) == base)
            return true;
    return false;
}

static int LcrValue(int parity, int stopbits, int framesize)
{
    static const int parityBits[] = {0x00, 0x18, 0x08};
    return (stopbits == 2 ? 0x04 : 0x00) | parityBits[parity] | (framesize == 7 ? 0x02 : 0x03);
}

int ComOpen(int port, int irq, unsigned base, long baud, int parity, int stopbits, int framesize)
{
    if (framesize != 7 && framesize != 8)
        return ComBadFrame;
    if (stopbits != 1 && stopbits != 2)
        return ComBadStop;
    if (parity < 0 || parity > 2)
        return ComBadParity;
    if (baud != 300 && baud != 1200 && baud != 2400 && baud != 9600)
        return ComBadBaud;
    if (port < 0 || port > 3)
        return ComNoPort;
    if (base == 0)
        base = peekw(0x40, 2 * port);
    if (base == 0)
        return ComNoPort;
    if (irq == 0)
        irq = ComUsualIrq(port);
    else if (irq != 3 && irq != 4 && irq != 5 && irq != 7)
        return ComBadIrq;
    if (!ComPort.RxBuf) {
        ComPort.RxBuf = static_cast<uint8_t*>(malloc(RxBufSize));
        if (!ComPort.RxBuf)
            return ComNoMem;
    }
    base &= 0xffff;
    unsigned b = base;
    IsrFunc oldVector = GetVect(irq + PicVectorBase);
    unsigned oldMask = inp(PicMask);
    uint8_t oldLcr = inp(b + UartLcr) & ~LcrDlab;
    uint8_t oldMcr = inp(b + UartMcr);
    // Where the BIOS found a UART, one that does not answer now (its top MCR
    // bits read set) is one the host has refused: nothing has been changed
    // yet. An address the BIOS does not list is taken on trust.
    if (Listed(b) && (oldMcr & McrUnused))
        return ComNoPort;
    ComPort.Base = b;
    ComPort.Vector = irq + PicVectorBase;
    ComPort.OldVector = oldVector;
    ComPort.OldMask = oldMask;
    ComPort.OldLcr = oldLcr;
    ComPort.OldMcr = oldMcr;
    ComPort.OldIer = inp(b + UartIer);
    IntDisable();
    SetVect(ComPort.Vector, ComIsr);
    outp(b + UartLcr, ComPort.OldLcr | LcrDlab);
    ComPort.OldDivisor = inpw(b + UartDll);
    outpw(b + UartDll, 115200L / baud);
    outp(b + UartLcr, LcrValue(parity, stopbits, framesize));
    (void)inp(b + UartLsr);
    (void)inp(b + UartRbr);
    outp(PicMask, ComPort.OldMask & ~(1 << irq));
    outp(b + UartIer, IerRxOnly);
    outp(b + UartMcr, McrOn);
    IntEnable();
    ComPort.IsOpen = 1;
    LineNoticeReset();
    EmptyRing();
    OnKeyWait(DropInput);
    return ComOk;
}

// Entered from the interrupt with interrupts off; one character per call.
void ComIsr()
{
    if (ComPort.IsOpen) {
        ComPort.RxBuf[ComPort.RxHead] = inp(ComPort.Base + UartRbr);
        ComPort.RxHead = (ComPort.RxHead + 1) & 0xff;
        if (++ComPort.RxCount > RxBufSize) {
            ComPort.RxCount = RxBufSize;
            ComPort.Overrun = 1;
        }
        if (ComPort.RxCount > RtsOffAbove) {
            outp(ComPort.Base + UartMcr, McrRtsOff);
            ComPort.RtsDropped = 1;
        }
    }
    outp(PicCmd, PicEoi);
}

int ComGetc(int* ch)
{
    if (!ComPort.IsOpen)
        return ComNotOpen;
    if (ComPort.RxCount == 0)
        (void)inp(ComPort.Base + UartLsr); // a byte that has arrived comes in
    if (ComPort.RxCount == 0) {
        LineNotice();
        return ComNoChar;
    }
    if (ComPort.Overrun)
        return ComOverflow;
    *ch = ComPort.RxBuf[ComPort.RxTail];
    ComPort.RxTail = (ComPort.RxTail + 1) & 0xff;
    IntDisable();
    ComPort.RxCount--;
    IntEnable();
    if (ComPort.RxCount < RtsOnBelow && ComPort.RtsDropped) {
        outp(ComPort.Base + UartMcr, McrOn);
        ComPort.RtsDropped = 0;
    }
    return ComOk;
}

// *dsr is set when the transmitter is free and only DSR is missing.
static bool TxReady(bool* dsr)
{
    *dsr = false;
    if (!(inp(ComPort.Base + UartLsr) & LsrThre))
        return false;
    *dsr = Settings.DSRwait && !(inp(ComPort.Base + UartMsr) & MsrDsr);
    return !*dsr;
}

int ComPutc(int ch)
{
    if (!ComPort.IsOpen)
        return ComNotOpen;
    bool waiting = false;
    int64_t deadline = 0;
    bool dsr;
    while (!TxReady(&dsr)) {
        int64_t now = ClkNowUs();
        if (!waiting) {
            waiting = true;
            deadline = now + SendLimitUs;
        } else if (now >= deadline) {
            return ComTimeout;
        }
        // only spaces the polls; received bytes still come in meanwhile.
        // Each look at DSR asks the host for its modem lines: at most
        // 100 times a second.
        int64_t pause = dsr ? DsrPauseUs : PollPauseUs;
        ClkSleepUs(pause < deadline - now ? pause : deadline - now);
        LineNotice();
    }
    IntDisable();
    outp(ComPort.Base + UartThr, ch & 0xff);
    IntEnable();
    return ComOk;
}

int ComPuts(const char* text)
{
    for (const char* p = text; *p; p++) {
        int st = ComPutc(*p & 0xff);
        if (st != ComOk)
            return st;
    }
    return ComPutc(0x0d);
}

int RxCount()
{
    if (ComPort.IsOpen && ComPort.RxCount == 0) {
        (void)inp(ComPort.Base + UartLsr);
        LineNotice();
    }
    return ComPort.RxCount;
}

// What has arrived goes with the ring: a 16550's receive FIFO is cleared
// too (an 8250 ignores the write).
void DropInput()
{
    if (ComPort.IsOpen)
        outp(ComPort.Base + UartFcr, FcrClearRx);
    EmptyRing();
}

void ComClose()
{
    if (!ComPort.IsOpen)
        return;
    unsigned b = ComPort.Base;
    IntDisable();
    outp(PicMask, ComPort.OldMask);
    outp(b + UartLcr, ComPort.OldLcr | LcrDlab);
    outpw(b + UartDll, ComPort.OldDivisor);
    outp(b + UartLcr, ComPort.OldLcr);
    outp(b + UartIer, ComPort.OldIer);
    outp(b + UartMcr, ComPort.OldMcr);
    SetVect(ComPort.Vector, ComPort.OldVector);
    IntEnable();
    ComPort.IsOpen = 0;
}
