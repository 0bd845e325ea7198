// The fuzz meter's host line.
#include "fuzz/fuzzline.h"
#include "platform/clock.h"
#include "platform/uart/hostfactory.h"
#include "platform/pc.h"
#include "serial/port.h"
#include "support/testcon.h"
#include <cstdint>

namespace {

FuzzPeer* Peer = nullptr;

// Keeps no state of its own: positions, flags and the bytes sent are all in Peer. Read gives at
// most one byte a call, and 0 when nothing is due.
class FuzzLine : public HostLine {
  public:
    int Open(std::string*) override { return 0; }
    void Configure(const LineParams&) override {}
    void SetModem(bool, bool) override {}
    unsigned GetModem() override { return ModemDSR | ModemCTS | ModemDCD; }
    int Read(uint8_t* buf, int max) override
    {
        FuzzPeer& p = *Peer;
        if (max < 1)
            return 0;
        // Without idle text there is nothing to say before a command, so the data starts at once.
        if (!p.talking && p.idle.empty())
            p.talking = true;
        if (p.quiet && !p.talking)
            return 0;
        if (!p.talking) {
            buf[0] = uint8_t(p.idle[p.idlePos++ % p.idle.size()]);
            return 1;
        }
        if (p.pos >= p.data.size())
            return 0;
        if (p.readsUntilByte > 0) {
            p.readsUntilByte--;
            return 0;
        }
        // The byte below still goes out now; the gap delays the one after it. A gap byte of 13
        // gives 13 % 8 = 5, so five reads return 0 first. The gaps are used round and round.
        if (!p.gaps.empty())
            p.readsUntilByte = (unsigned char)p.gaps[p.gapPos++ % p.gaps.size()] % 8;
        buf[0] = uint8_t(p.data[p.pos++]);
        return 1;
    }
    int Write(const uint8_t* buf, int n) override
    {
        FuzzPeer& p = *Peer;
        for (int i = 0; i < n; i++) {
            p.sent += char(buf[i]);
            p.quiet = true; // a command stops the idle text
            // Bytes before the carriage return only silence the idle text; the return starts the
            // data.
            if (buf[i] == '\r')
                p.talking = true;
        }
        return n;
    }
    int PollFd() override { return -1; }
    void Close() override {}
};

HostLine* Make(int com) { return com == 0 && Peer ? new FuzzLine : nullptr; }
bool Exists(int com) { return com == 0 && Peer; }
const HostLineFactory Factory = {Make, Exists};

} // namespace

void UseFuzzPeer(FuzzPeer* peer)
{
    // Closed before Peer changes, as an open line reads and writes through it.
    ClosePort();
    Peer = peer;
    SetHostLineFactory(&Factory);
    PcReset();
}

void FuzzEscWhenQuiet(FuzzPeer* peer)
{
    // called at each look for a key too: only a look after the clock moved
    // (an idle) counts
    TestOnIdle([peer, last = ClkNowUs()]() mutable {
        long long now = ClkNowUs();
        if (now == last)
            return;
        last = now;
        bool quiet = peer->talking && peer->pos >= peer->data.size();
        // The quiet idles must follow each other: the first makes 1, the second 2 and sends Esc,
        // then the count starts again from 0.
        peer->quietIdles = quiet ? peer->quietIdles + 1 : 0;
        // and again at every later wait (a retry question, a message)
        if (peer->quietIdles >= 2) {
            peer->quietIdles = 0;
            peer->escSent = true;
            TestKey(27);
        }
    });
}

void DropFuzzPeer() { ClosePort(); }
