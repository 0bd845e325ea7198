// The host-line side of the emulated UARTs: the device taken at the first
// access and let go at the close, a line that is lost looked for again, the
// line read in blocks, and what the idle call waits on.
#include "platform/uart/uartline.h"
#include "platform/uart/hostfactory.h"
#include "platform/uart/uart.h"
#include "platform/clock.h"
#include "platform/uart/hoststate.h"
#include <poll.h>
#include <cerrno>
#include <cstring>
#include <string>

namespace {

// The host line is read in blocks into the UART's buffer, from which the
// receive register takes one byte at a time, so RTS still holds back what
// the ring cannot take. A wake-up costs far more than a byte, so after a
// block the line is read again only some character times later: twice as
// many as the block had, up to HoldChars, so that a short line is not held
// back much and a long reply comes in blocks of HoldChars. A block much
// smaller than its hold ends the run: the descriptor wakes the next one.
enum { HoldChars = 32 };

const int64_t RetryUs = 1000000; // a lost line is looked for once a second

bool polling = false;

std::string ComName(const Uart& u)
{
    std::string name = "COM" + std::to_string(u.com + 1);
    return u.device.empty() ? name : name + " (" + u.device + ")";
}

// The line is gone: close it at once so nothing waits on it, and look for
// the device again from the next second on.
void LineGone(Uart& u)
{
    HostNoteError(ComName(u) + " was disconnected");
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
    UartApplyParams(u);
    UartApplyModem(u);
}

// The program's first access: the host device is opened. The device keeps
// its own settings until the registers are written, and a line nobody has
// read yet is not waited on.
void Take(Uart& u)
{
    const HostLineFactory* f = HostFactory();
    HostLine* line = f->make ? f->make(u.com) : nullptr;
    std::string err;
    int e = line ? line->Open(&err) : ENODEV;
    if (e != 0) {
        HostNoteRefusal(!line         ? HostMissingText(u.com)
                        : err.empty() ? ComName(u) + ": " + strerror(e)
                                      : err);
        delete line;
        u.refused = true;
        return;
    }
    u.line = line;
    u.paramsSent = false;
    u.modemSent = -1;
    u.mayRead = true;
    u.wanted = false;
}

int64_t CharUs(const Uart& u) { return (u.dl ? u.dl : 1) * 10 * 1000000LL / 115200; }

bool Polled(const Uart& u) { return u.line->PollFd() >= 0; }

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
    int n = u.line->Read(u.in, UartInBlock);
    if (n < 0) {
        LineGone(u);
        return false;
    }
    if (polled) {
        int hold = n >= UartInBlock ? 0 : 2 * n < HoldChars ? 2 * n : HoldChars;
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
    UartFlushTx(u);
    for (int budget = 4096; budget > 0; budget--) {
        if (u.dr) {
            UartDeliver(u);
            if (u.dr)
                return; // nobody took it: leave the rest with the host
        }
        // one byte at a time: nothing is taken that RTS would have held back
        if (!UartTaking(u))
            return;
        if (u.inAt == u.inLen && !Fill(u))
            return;
        UartReceive(u, u.in[u.inAt++]);
    }
}

} // namespace

Uart* UartAt(unsigned base)
{
    for (Uart& u : Uarts)
        if (u.present && u.base == (base & 0xffff))
            return &u;
    return nullptr;
}

bool UartLive(const Uart& u) { return u.line && !u.dead; }

bool UartTaking(const Uart& u) { return UartLive(u) && (u.mcr & McrRts) && !(u.mcr & McrLoop); }

void UartFlushTx(Uart& u)
{
    if (!UartLive(u) || !u.thrFull)
        return;
    int n = u.line->Write(&u.thr, 1);
    if (n < 0)
        LineGone(u);
    else if (n > 0)
        u.thrFull = false;
}

bool UartAnswers(Uart& u)
{
    if (!u.refused && !u.line && !u.dead)
        Take(u);
    return !u.refused;
}

void UartLetGo(Uart& u)
{
    UartFlushTx(u); // may find the line gone and close it
    if (u.line) {
        u.line->Close();
        delete u.line;
        u.line = nullptr;
    }
    u.armed = false;
    u.dead = false;
    u.thrFull = false;
    u.inAt = u.inLen = 0;
    u.mayRead = true;
    u.wanted = false;
    u.hungUp = false;
    u.holdUntil = 0;
    u.held = 0;
}

void UartPoll(Uart& u)
{
    if (polling)
        return; // a handler's access during the poll
    polling = true;
    PollOne(u);
    polling = false;
}

void UartClearRx(Uart& u)
{
    u.wanted = false;
    if (!UartTaking(u))
        return;
    u.inAt = u.inLen = 0;
    if (Polled(u)) {
        u.line->Discard();
        u.mayRead = false;
        u.holdUntil = 0;
        u.held = 0;
    }
}

void UartsLetGo()
{
    for (Uart& u : Uarts)
        UartLetGo(u);
}

void UartForget() { HostForget(); }

void UartPollAll()
{
    if (polling)
        return;
    polling = true;
    for (Uart& u : Uarts)
        PollOne(u);
    polling = false;
}

// A line is waited on for its bytes while the UART would take them, the
// program reads them, and nothing is left from the last read or due to be
// read; a line whose bytes nobody reads is waited on only for a hang-up.
int UartPollFds(struct pollfd* fds, int max)
{
    int n = 0;
    for (Uart& u : Uarts) {
        if (n >= max)
            break;
        if (!UartTaking(u) || u.dr || u.inAt < u.inLen || (u.wanted && u.mayRead))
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
            for (Uart& u : Uarts)
                if (UartLive(u) && u.line->PollFd() == fds[i].fd) {
                    u.mayRead = true;
                    if (fds[i].revents & (POLLHUP | POLLERR | POLLNVAL))
                        u.hungUp = true;
                }
}

// A lost line's next look, a read that is due, the end of a hold.
int64_t UartNextDueUs()
{
    int64_t due = -1;
    for (Uart& u : Uarts) {
        if (u.present && u.dead && (due < 0 || u.retryAt < due))
            due = u.retryAt;
        if (!UartTaking(u) || u.dr || u.inAt < u.inLen || !Polled(u))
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

void UartWire(unsigned base, uint8_t c)
{
    Uart* u = UartAt(base);
    if (!u || polling)
        return;
    polling = true; // as at a poll point: the handler's RBR read takes no more
    UartReceive(*u, c);
    UartDeliver(*u);
    polling = false;
}
