// The emulated 8250s' registers: reads and writes with their side effects,
// the line settings and modem lines decoded from them and given to the host
// only when they change, and the receive interrupt through OUT2 and the 8259.
// A read of RBR or LSR is the UART's poll point.
#include "platform/uart/uart.h"
#include "platform/cpu.h"
#include "platform/pic.h"
#include "platform/ports.h"
#include "platform/uart/uartline.h"

const uint16_t ComStdBase[4] = {0x3f8, 0x2f8, 0x3e8, 0x2e8};
const int ComStdIrq[4] = {4, 3, 4, 3};

Uart Uarts[4];

namespace {

LineParams Decode(const Uart& u)
{
    LineParams p;
    p.baud = u.dl ? 115200L / u.dl : 0;
    p.dataBits = 5 + (u.lcr & 3);
    p.stopBits = (u.lcr & 4) ? 2 : 1;
    if (!(u.lcr & 0x08))
        p.parity = ParNone;
    else if (u.lcr & 0x20)
        p.parity = (u.lcr & 0x10) ? ParSpace : ParMark;
    else
        p.parity = (u.lcr & 0x10) ? ParEven : ParOdd;
    return p;
}

// The holding register is free once the host has the byte. A line that
// is gone never takes one again, so senders time out.
bool Thre(Uart& u)
{
    if (u.mcr & McrLoop)
        return true;
    if (u.dead)
        return false;
    UartFlushTx(u);
    return !u.dead && !u.thrFull;
}

uint8_t ModemLines(Uart& u)
{
    if (u.mcr & McrLoop) {
        return (u.mcr & McrRts ? MsrCts : 0) | (u.mcr & McrDtr ? MsrDsr : 0) |
               (u.mcr & McrOut1 ? MsrRi : 0) | (u.mcr & McrOut2 ? MsrDcd : 0);
    }
    if (!UartLive(u))
        return 0;
    unsigned m = u.line->GetModem();
    return (m & ModemCTS ? MsrCts : 0) | (m & ModemDSR ? MsrDsr : 0) | (m & ModemRI ? MsrRi : 0) |
           (m & ModemDCD ? MsrDcd : 0);
}

// The program looks for what came in: the UART's poll point, and while RTS
// is up a sign that the program reads the line.
void Looked(Uart& u)
{
    if (UartTaking(u))
        u.wanted = true;
    UartPoll(u);
}

int UartIn(void* ctx, unsigned off)
{
    Uart& u = *static_cast<Uart*>(ctx);
    if (!UartAnswers(u))
        return 0xff;
    bool dlab = u.lcr & LcrDlab;
    switch (off) {
    case UartRbr: {
        if (dlab)
            return u.dl & 0xff;
        uint8_t c = u.rbr;
        u.dr = false;
        Looked(u); // the next byte may come in
        return c;
    }
    case UartIer: return dlab ? u.dl >> 8 : u.ier;
    case UartIir: return ((u.ier & IerRda) && u.dr) ? 0x04 : 0x01; // data received : none pending
    case UartLcr: return u.lcr;
    case UartMcr: return u.mcr;
    case UartLsr: {
        Looked(u);
        bool thre = Thre(u);
        int v = (u.dr ? LsrDr : 0) | (u.oe ? LsrOe : 0) | (thre ? LsrThre : 0) |
                (thre && !u.thrFull ? LsrTemt : 0);
        u.oe = false;
        return v;
    }
    case UartMsr: {
        uint8_t lines = ModemLines(u);
        uint8_t ch = lines ^ u.msrPrev;
        int delta = (ch & MsrCts ? 1 : 0) | (ch & MsrDsr ? 2 : 0) |
                    ((u.msrPrev & MsrRi) && !(lines & MsrRi) ? 4 : 0) | (ch & MsrDcd ? 8 : 0);
        u.msrPrev = lines;
        return lines | delta;
    }
    default: return u.scr;
    }
}

void UartOut(void* ctx, unsigned off, int v)
{
    Uart& u = *static_cast<Uart*>(ctx);
    if (!UartAnswers(u))
        return;
    bool dlab = u.lcr & LcrDlab;
    switch (off) {
    case UartThr:
        if (dlab) {
            u.dl = (u.dl & 0xff00) | v;
        } else if (u.mcr & McrLoop) {
            UartReceive(u, v);
        } else if (UartLive(u)) {
            if (!u.thrFull) {
                u.thr = v;
                u.thrFull = true;
            }
            UartFlushTx(u);
        }
        // no host line: the byte leaves for nowhere
        break;
    case UartIer:
        if (dlab)
            u.dl = (u.dl & 0x00ff) | v << 8;
        else
            u.ier = v & 0x0f;
        break;
    case UartFcr:
        if (v & FcrClearRx)
            UartClearRx(u);
        break;
    case UartLcr:
        u.lcr = v;
        UartApplyParams(u);
        break;
    case UartMcr:
        u.mcr = v & 0x1f;
        UartApplyModem(u);
        // OUT2 off with the receive interrupt off, after the program had
        // it on: a driver's close. The next access takes the line again.
        if (u.mcr & McrOut2)
            u.armed = true;
        else if (u.armed && !(u.ier & IerRda))
            UartLetGo(u);
        break;
    case UartScr: u.scr = v; break;
    default: break; // the status registers
    }
}

} // namespace

uint16_t UartInstall(int com, bool present, const std::string& device)
{
    Uart& u = Uarts[com & 3];
    u = Uart();
    u.com = com & 3;
    u.base = ComStdBase[u.com];
    u.irq = ComStdIrq[u.com];
    u.device = device;
    u.present = present;
    if (!present)
        return 0;
    PortMap({u.base, 8, UartIn, UartOut, &u});
    return u.base;
}

void UartsRemove()
{
    for (Uart& u : Uarts)
        u = Uart();
}

void UartApplyParams(Uart& u)
{
    if (!UartLive(u) || (u.lcr & LcrDlab))
        return;
    LineParams p = Decode(u);
    if (u.paramsSent && p.baud == u.sent.baud && p.dataBits == u.sent.dataBits &&
        p.parity == u.sent.parity && p.stopBits == u.sent.stopBits)
        return;
    u.line->Configure(p);
    u.sent = p;
    u.paramsSent = true;
}

void UartApplyModem(Uart& u)
{
    if (!UartLive(u))
        return;
    int m = (u.mcr & McrDtr ? 1 : 0) | (u.mcr & McrRts ? 2 : 0);
    if (u.mcr & McrLoop)
        m = 0; // loopback: the outputs are held inactive
    if (m == u.modemSent)
        return;
    u.line->SetModem(m & 1, m & 2);
    u.modemSent = m;
}

void UartReceive(Uart& u, uint8_t c)
{
    if (u.dr)
        u.oe = true;
    u.rbr = c;
    u.dr = true;
}

// The UART raises its line while a received byte waits and IER allows it;
// OUT2 connects that line to the 8259.
void UartDeliver(Uart& u)
{
    if (!u.dr || !(u.ier & IerRda) || !(u.mcr & McrOut2) || !IntEnabled())
        return;
    IsrFunc f = GetVect(PicVectorBase + u.irq);
    if (!f || !PicAck(u.irq))
        return;
    IntDisable();
    f();
    IntEnable();
}
