// The simulated meter behind an emulated COM port (see simline.h).
#include "support/simline.h"

#include <cerrno>
#include <memory>

#include "platform/uart/hostfactory.h"
#include "platform/clock.h"
#include "platform/pc.h"

namespace {

class SimLine : public HostLine {
  public:
    SimLine(MeterSim* m, const bool* dsr) : m_(m), dsr_(dsr) {}
    int Open(std::string* err) override
    {
        if (m_->dropped) {
            if (err)
                *err = "simulated meter: the line has dropped";
            return EIO;
        }
        return 0;
    }
    void Configure(const LineParams& p) override
    {
        SimSetLineBaud(*m_, p.baud);
        SimSetLineFrame(*m_, p.dataBits, p.parity);
    }
    void SetModem(bool, bool) override {}
    unsigned GetModem() override { return (*dsr_ ? ModemDSR : 0) | ModemCTS | ModemDCD; }
    int Read(uint8_t* buf, int max) override { return SimTake(*m_, buf, max, ClkNowUs()); }
    int Write(const uint8_t* buf, int n) override
    {
        if (m_->dropped)
            return -1;
        SimFeed(*m_, buf, n, ClkNowUs());
        return n;
    }
    int PollFd() override { return -1; }
    void Close() override {}

  private:
    MeterSim* m_;
    const bool* dsr_;
};

struct Attached {
    std::unique_ptr<MeterSim> sim;
    bool dsr = true;
};
Attached Ports[4];

HostLine* Make(int com)
{
    if (com < 0 || com > 3 || !Ports[com].sim)
        return nullptr;
    return new SimLine(Ports[com].sim.get(), &Ports[com].dsr);
}

bool Exists(int com) { return com >= 0 && com <= 3 && Ports[com].sim != nullptr; }

const HostLineFactory Factory = {Make, Exists};

} // namespace

HostLine* NewSimLine(MeterSim* m, const bool* dsr) { return new SimLine(m, dsr); }

MeterSim* SimAttach(int com, int model)
{
    if (com < 0 || com > 3)
        return nullptr;
    Ports[com].sim = std::make_unique<MeterSim>();
    Ports[com].dsr = true;
    SimInit(*Ports[com].sim, model);
    SetHostLineFactory(&Factory);
    PcReset();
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
    SetHostLineFactory(nullptr);
    PcReset();
    for (Attached& a : Ports) {
        a.sim.reset();
        a.dsr = true;
    }
}
