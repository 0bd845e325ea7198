// The 8250 register model and its host line.
#include "platform/uart.h"
#include "platform/bios.h"
#include "platform/clock.h"
#include "platform/cpu.h"
#include "platform/hostline.h"
#include "platform/pic.h"
#include "platform/ports.h"
#include <poll.h>
#include <cerrno>
#include <cstring>
#include <string>

const uint16_t ComStdBase[4] = {0x3f8, 0x2f8, 0x3e8, 0x2e8};
const int ComStdIrq[4] = {4, 3, 4, 3};

namespace {

// The host line is read in blocks into the UART's buffer, from which the
// receive register takes one byte at a time, so RTS still holds back what
// the ring cannot take. A wake-up costs far more than a byte, so after a
// block the line is read again only some character times later: twice as
// many as the block had, up to HoldChars, so that a short line is not held
// back much and a long reply comes in blocks of HoldChars. A block much
// smaller than its hold ends the run: the descriptor wakes the next one.
enum { InBlock = 512, HoldChars = 32 };

struct Uart {
    bool present = false;
    int com = 0;
    uint16_t base = 0;
    int irq = 0;
    // registers
    uint8_t rbr = 0, ier = 0, lcr = 0x03, mcr = 0, scr = 0;
    uint16_t dl = 48; // as the BIOS leaves it: 2400 8N1
    bool dr = false, oe = false;
    uint8_t msrPrev = 0; // last MSR lines, for the delta bits
    // host side
    HostLine* line = nullptr;
    bool dead = false;   // lost: nothing in, nothing out until it is back
    int64_t retryAt = 0; // when to look for a lost line again
    std::string device;  // the host device, for messages
    bool paramsSent = false;
    LineParams sent{};
    int modemSent = -1; // DTR | RTS << 1 last given to the host
    uint8_t thr = 0;
    bool thrFull = false; // the holding register's byte is not with the host yet
    uint8_t in[InBlock];  // read from the host, not yet in the receive register
    int inAt = 0, inLen = 0;
    bool mayRead = true;   // the host may have bytes (its descriptor said so)
    bool hungUp = false;   // its descriptor reported a hang-up or an error
    int64_t holdUntil = 0; // no read before this, after a block came
    int held = 0;          // the hold before it, in characters (0: the descriptor woke it)
    bool wanted = true;    // the program reads what comes in (DropInput says not)
};

Uart uarts[4];
bool setUp = false;
bool polling = false;
std::string hostError;
std::string refusal;

const int64_t RetryUs = 1000000; // a lost line is looked for once a second

void NoteError(const std::string& text)
{
    if (hostError.empty())
        hostError = text;
}

std::string ComName(const Uart& u)
{
    std::string name = "COM" + std::to_string(u.com + 1);
    return u.device.empty() ? name : name + " (" + u.device + ")";
}

// The line is gone: close it at once so nothing waits on it, and look for
// the device again from the next second on.
void LineGone(Uart& u, int rc)
{
    NoteError(ComName(u) + " was disconnected");
    u.line->Close();
    delete u.line;
    u.line = nullptr;
    u.dead = true;
    u.thrFull = false;
    u.inAt = u.inLen = 0;
    u.hungUp = false;
    u.held = 0;
    u.retryAt = ClkNowUs() + RetryUs;
}

void ApplyParams(Uart& u);
void ApplyModem(Uart& u);

// The device is back (the same path, or an adapter's by-id link): it gets
// what the registers hold now, as if the cable had only been loose.
void Reconnect(Uart& u)
{
    u.retryAt = ClkNowUs() + RetryUs;
    const HostLineFactory* f = HostFactory();
    HostLine* line = f->make ? f->make(u.com) : nullptr;
    if (!line)
        return;
    if (line->Open(nullptr) != 0) {
        delete line;
        return;
    }
    u.line = line;
    u.dead = false;
    u.mayRead = true;
    u.holdUntil = 0;
    u.held = 0;
    u.paramsSent = false;
    u.modemSent = -1;
    ApplyParams(u);
    ApplyModem(u);
}

bool Live(const Uart& u) { return u.line && !u.dead; }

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

void ApplyParams(Uart& u)
{
    if (!Live(u) || (u.lcr & LcrDlab))
        return;
    LineParams p = Decode(u);
    if (u.paramsSent && p.baud == u.sent.baud && p.dataBits == u.sent.dataBits &&
        p.parity == u.sent.parity && p.stopBits == u.sent.stopBits)
        return;
    u.line->Configure(p);
    u.sent = p;
    u.paramsSent = true;
}

void ApplyModem(Uart& u)
{
    if (!Live(u))
        return;
    int m = (u.mcr & McrDtr ? 1 : 0) | (u.mcr & McrRts ? 2 : 0);
    if (u.mcr & McrLoop)
        m = 0; // loopback: the outputs are held inactive
    if (m == u.modemSent)
        return;
    u.line->SetModem(m & 1, m & 2);
    u.modemSent = m;
}

void FlushTx(Uart& u)
{
    if (!Live(u) || !u.thrFull)
        return;
    int n = u.line->Write(&u.thr, 1);
    if (n < 0)
        LineGone(u, n);
    else if (n > 0)
        u.thrFull = false;
}

// The holding register is free once the host has the byte. A line that
// is gone never takes one again, so senders time out.
bool Thre(Uart& u)
{
    if (u.mcr & McrLoop)
        return true;
    if (u.dead)
        return false;
    FlushTx(u);
    return !u.dead && !u.thrFull;
}

void Receive(Uart& u, uint8_t c)
{
    if (u.dr)
        u.oe = true;
    u.rbr = c;
    u.dr = true;
}

uint8_t ModemLines(Uart& u)
{
    if (u.mcr & McrLoop) {
        return (u.mcr & McrRts ? MsrCts : 0) | (u.mcr & McrDtr ? MsrDsr : 0) |
               (u.mcr & McrOut1 ? MsrRi : 0) | (u.mcr & McrOut2 ? MsrDcd : 0);
    }
    if (!Live(u))
        return 0;
    unsigned m = u.line->GetModem();
    return (m & ModemCTS ? MsrCts : 0) | (m & ModemDSR ? MsrDsr : 0) | (m & ModemRI ? MsrRi : 0) |
           (m & ModemDCD ? MsrDcd : 0);
}

int UartIn(void* ctx, unsigned off)
{
    Uart& u = *static_cast<Uart*>(ctx);
    bool dlab = u.lcr & LcrDlab;
    switch (off) {
    case UartRbr:
        if (dlab)
            return u.dl & 0xff;
        u.dr = false;
        return u.rbr;
    case UartIer: return dlab ? u.dl >> 8 : u.ier;
    case UartIir: return ((u.ier & IerRda) && u.dr) ? 0x04 : 0x01; // data received : none pending
    case UartLcr: return u.lcr;
    case UartMcr: return u.mcr;
    case UartLsr: {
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
    bool dlab = u.lcr & LcrDlab;
    switch (off) {
    case UartThr:
        if (dlab) {
            u.dl = (u.dl & 0xff00) | v;
        } else if (u.mcr & McrLoop) {
            Receive(u, v);
        } else if (Live(u)) {
            if (!u.thrFull) {
                u.thr = v;
                u.thrFull = true;
            }
            FlushTx(u);
        }
        // no host line: the byte leaves for nowhere
        break;
    case UartIer:
        if (dlab)
            u.dl = (u.dl & 0x00ff) | v << 8;
        else
            u.ier = v & 0x0f;
        break;
    case UartLcr:
        u.lcr = v;
        ApplyParams(u);
        break;
    case UartMcr:
        u.mcr = v & 0x1f;
        ApplyModem(u);
        break;
    case UartScr: u.scr = v; break;
    default: break; // FIFO control and the status registers: not on an 8250
    }
}

// The UART raises its line while a received byte waits and IER allows it;
// OUT2 connects that line to the 8259.
void Deliver(Uart& u)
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

int64_t CharUs(const Uart& u) { return (u.dl ? u.dl : 1) * 10 * 1000000LL / 115200; }

bool Polled(const Uart& u) { return u.line->PollFd() >= 0; }

// The UART would take a byte from the host now.
bool Taking(const Uart& u) { return Live(u) && (u.mcr & McrRts) && !(u.mcr & McrLoop); }

// One read of what the host has. A line with a descriptor is read only
// when the idle call saw it stir or a hold has run out; one without is
// read whenever asked (the tests' lines).
bool Fill(Uart& u)
{
    u.inAt = u.inLen = 0;
    bool polled = Polled(u);
    if (polled && !u.hungUp && (!u.wanted || !u.mayRead || ClkNowUs() < u.holdUntil))
        return false;
    u.hungUp = false;
    int n = u.line->Read(u.in, InBlock);
    if (n < 0) {
        LineGone(u, n);
        return false;
    }
    if (polled) {
        int hold = n >= InBlock ? 0 : 2 * n < HoldChars ? 2 * n : HoldChars;
        if (n == 0 || (u.held > 0 && 2 * n < u.held))
            hold = -1; // the run is over: wait on the descriptor
        u.mayRead = hold >= 0;
        u.held = hold > 0 ? hold : 0;
        u.holdUntil = hold > 0 ? ClkNowUs() + hold * CharUs(u) : 0;
    }
    u.inLen = n;
    return n > 0;
}

void PollOne(Uart& u)
{
    if (!u.present)
        return;
    if (u.dead && ClkNowUs() >= u.retryAt)
        Reconnect(u);
    FlushTx(u);
    for (int budget = 4096; budget > 0; budget--) {
        if (u.dr) {
            Deliver(u);
            if (u.dr)
                return; // nobody took it: leave the rest with the host
        }
        // one byte at a time: nothing is taken that RTS would have held back
        if (!Taking(u))
            return;
        if (u.inAt == u.inLen && !Fill(u))
            return;
        Receive(u, u.in[u.inAt++]);
    }
}

// Opens the host device at the first ComOpen. 0 when it is usable, else
// an errno value with the reason in refusal.
int Connect(Uart& u)
{
    if (u.line || u.dead)
        return 0;
    const HostLineFactory* f = HostFactory();
    HostLine* line = f->make ? f->make(u.com) : nullptr;
    if (!line) {
        refusal = HostMissingText(u.com);
        NoteError(refusal);
        return ENODEV;
    }
    std::string err;
    if (int e = line->Open(&err); e != 0) {
        refusal = err.empty() ? ComName(u) + ": " + strerror(e) : err;
        NoteError(refusal);
        delete line;
        return e;
    }
    // the device keeps its own settings until the registers are written
    u.line = line;
    u.paramsSent = false;
    u.modemSent = -1;
    return 0;
}

Uart* At(unsigned base)
{
    HwEnsure();
    for (Uart& u : uarts)
        if (u.present && u.base == (base & 0xffff))
            return &u;
    return nullptr;
}

void ReleaseLine(Uart& u)
{
    FlushTx(u); // may find the line gone and close it
    if (u.line) {
        u.line->Close();
        delete u.line;
        u.line = nullptr;
    }
    u.dead = false;
    u.thrFull = false;
    u.inAt = u.inLen = 0;
    u.mayRead = u.wanted = true;
    u.hungUp = false;
    u.holdUntil = 0;
    u.held = 0;
}

} // namespace

void HwReset()
{
    for (Uart& u : uarts)
        ReleaseLine(u);
    PortUnmapAll();
    CpuReset();
    PicReset();
    PicMapPorts();
    const HostLineFactory* f = HostFactory();
    for (int i = 0; i < 4; i++) {
        Uart& u = uarts[i];
        u = Uart();
        u.com = i;
        u.base = ComStdBase[i];
        u.irq = ComStdIrq[i];
        u.present = f->exists && f->exists(i);
        u.device = f->path ? f->path(i) : std::string();
        BiosSetCom(i, u.present ? u.base : 0);
        if (u.present)
            PortMap({u.base, 8, UartIn, UartOut, &u});
    }
    hostError.clear();
    refusal.clear();
    setUp = true;
}

void HwEnsure()
{
    if (!setUp)
        HwReset();
}

int UartAcquire(unsigned base)
{
    Uart* u = At(base);
    return u ? Connect(*u) : 0;
}

void UartNoteMissing(int com)
{
    refusal = HostMissingText(com & 3);
    NoteError(refusal);
}

const char* UartRefusal() { return refusal.c_str(); }

bool UartLineLost(unsigned base)
{
    Uart* u = At(base);
    return u && u->dead;
}

const char* UartDevice(unsigned base)
{
    Uart* u = At(base);
    return u ? u->device.c_str() : "";
}

void UartRelease(unsigned base)
{
    if (Uart* u = At(base))
        ReleaseLine(*u);
}

void UartPollAll()
{
    HwEnsure();
    if (polling)
        return;
    polling = true;
    for (Uart& u : uarts)
        PollOne(u);
    polling = false;
}

void UartWire(unsigned base, uint8_t c)
{
    if (Uart* u = At(base)) {
        Receive(*u, c);
        Deliver(*u);
    }
}

// A line is waited on for its bytes while the UART would take them, the
// program reads them, and nothing is left from the last read or due to be
// read; a line whose bytes nobody reads is waited on only for a hang-up.
int UartPollFds(struct pollfd* fds, int max)
{
    if (!setUp)
        return 0;
    int n = 0;
    for (Uart& u : uarts) {
        if (n >= max)
            break;
        if (!Taking(u) || u.dr || u.inAt < u.inLen || (u.wanted && u.mayRead))
            continue;
        int fd = u.line->PollFd();
        if (fd < 0)
            continue;
        fds[n].fd = fd;
        fds[n].events = u.wanted ? POLLIN : 0;
        fds[n].revents = 0;
        n++;
    }
    return n;
}

void UartPollDone(const struct pollfd* fds, int n)
{
    for (int i = 0; i < n; i++)
        if (fds[i].revents)
            for (Uart& u : uarts)
                if (Live(u) && u.line->PollFd() == fds[i].fd) {
                    u.mayRead = true;
                    if (fds[i].revents & (POLLHUP | POLLERR | POLLNVAL))
                        u.hungUp = true;
                }
}

// A lost line's next look, a read that is due, the end of a hold.
int64_t UartNextDueUs()
{
    if (!setUp)
        return -1;
    int64_t due = -1;
    for (Uart& u : uarts) {
        if (u.present && u.dead && (due < 0 || u.retryAt < due))
            due = u.retryAt;
        if (!Taking(u) || u.dr || u.inAt < u.inLen || !Polled(u))
            continue;
        if (u.hungUp) {
            due = 0;
            continue;
        }
        if (!u.wanted || !u.mayRead)
            continue;
        if (due < 0 || u.holdUntil < due)
            due = u.holdUntil;
    }
    return due;
}

// While RTS holds the sender back, what the host keeps is what the sender
// would send next: it stays.
void UartDiscard(unsigned base)
{
    Uart* u = At(base);
    if (!u)
        return;
    u->wanted = false;
    if (!Taking(*u))
        return;
    u->inAt = u->inLen = 0;
    if (Polled(*u)) {
        u->line->Discard();
        u->mayRead = false;
        u->holdUntil = 0;
        u->held = 0;
    }
}

void UartWant(unsigned base)
{
    if (Uart* u = At(base))
        u->wanted = true;
}

const char* HostErrorText() { return hostError.c_str(); }
void HostErrorClear() { hostError.clear(); }
