// The simulated meter behind an emulated COM port (see simline.h).
#include "support/simline.h"

#include <cerrno>
#include <memory>

#include "platform/uart/hostfactory.h"
#include "platform/clock.h"
#include "platform/pc.h"
#include "support/fakehost.h"

namespace {

// The functions capture bare pointers, so the meter and the flag must outlive them. The flag is
// read at each getModem, which lets SimSetDsr change the DSR of a line already open.
FakeHostLine SimCalls(MeterSim* m, const bool* dsr)
{
    FakeHostLine c;
    c.open = [m](std::string* err) {
        if (m->dropped) {
            if (err)
                *err = "simulated meter: the line has dropped";
            return EIO;
        }
        return 0;
    };
    c.configure = [m](const LineParams& p) {
        SimSetLineBaud(*m, p.baud);
        SimSetLineFrame(*m, p.dataBits, p.parity);
    };
    c.getModem = [dsr] { return unsigned(*dsr ? ModemDSR : 0) | ModemCTS | ModemDCD; };
    // Reading and feeding use the same clock, so the meter's pacing follows the fake time in the
    // tests.
    c.read = [m](uint8_t* buf, int max) { return SimTake(*m, buf, max, ClkNowUs()); };
    c.write = [m](const uint8_t* buf, int n) {
        if (m->dropped)
            return -1;
        SimFeed(*m, buf, n, ClkNowUs());
        return n;
    };
    return c;
}

struct Attached {
    std::unique_ptr<MeterSim> sim;
    bool dsr = true;
    FakeHostLine calls; // over sim and dsr
};
// Static storage keeps the address of each dsr fixed, as the captured pointers require.
Attached Ports[4];

bool Exists(int com) { return com >= 0 && com <= 3 && Ports[com].sim != nullptr; }

const FakeHostLine* Line(int com) { return Exists(com) ? &Ports[com].calls : nullptr; }

} // namespace

HostLine* NewSimLine(MeterSim* m, const bool* dsr) { return NewFakeHostLine(SimCalls(m, dsr)); }

MeterSim* SimAttach(int com, int model)
{
    if (com < 0 || com > 3)
        return nullptr;
    // Frees any meter already on this port, so a pointer from an earlier SimAttach of it is no
    // longer valid.
    Ports[com].sim = std::make_unique<MeterSim>();
    Ports[com].dsr = true;
    SimInit(*Ports[com].sim, model);
    Ports[com].calls = SimCalls(Ports[com].sim.get(), &Ports[com].dsr);
    // Comes after sim and calls are filled, because it resets the machine, which may ask at once
    // which ports exist. No path function is given, so the factory names no device.
    UseFakeHost({Exists, Line, nullptr});
    return Ports[com].sim.get();
}

MeterSim* SimAt(int com) { return com >= 0 && com <= 3 ? Ports[com].sim.get() : nullptr; }

void SimSetDsr(int com, bool on)
{
    if (com >= 0 && com <= 3)
        Ports[com].dsr = on;
}

void SimDetachAll()
{
    // The factory goes first and the meters last, so that they still exist while PcReset rebuilds
    // the machine.
    SetHostLineFactory(nullptr);
    PcReset();
    for (Attached& a : Ports) {
        a.sim.reset();
        a.dsr = true;
        a.calls = {};
    }
}
