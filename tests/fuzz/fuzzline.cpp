// The fuzz meter's host line.
#include "fuzz/fuzzline.h"
#include "platform/clock.h"
#include "serial/port.h"
#include "support/fakehost.h"
#include "support/testcon.h"
#include <cstdint>

namespace {

FuzzPeer* Peer = nullptr;

int Read(uint8_t* buf, int max)
{
    FuzzPeer& p = *Peer;
    if (max < 1)
        return 0;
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
    if (!p.gaps.empty())
        p.readsUntilByte = (unsigned char)p.gaps[p.gapPos++ % p.gaps.size()] % 8;
    buf[0] = uint8_t(p.data[p.pos++]);
    return 1;
}

int Write(const uint8_t* buf, int n)
{
    FuzzPeer& p = *Peer;
    for (int i = 0; i < n; i++) {
        p.sent += char(buf[i]);
        p.quiet = true; // a command stops the idle text
        if (buf[i] == '\r')
            p.talking = true;
    }
    return n;
}

} // namespace

void UseFuzzPeer(FuzzPeer* peer)
{
    ClosePort();
    Peer = peer;
    static const FakeHostLine line = [] {
        FakeHostLine c;
        c.read = Read;
        c.write = Write;
        return c;
    }();
    UseFakeHost({[](int com) { return com == 0 && Peer; },
                 [](int com) { return com == 0 && Peer ? &line : nullptr; }, nullptr});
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
