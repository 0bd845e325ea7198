// The tests' host line over a peer's functions (see fakehost.h).
#include "support/fakehost.h"
#include "platform/pc.h"
#include "platform/uart/hostfactory.h"
#include <memory>

namespace {

// Looks up each peer function at the moment of the call and tests it first, because calling an
// empty std::function throws. A peer may therefore fill in only what it needs.
class Line : public HostLine {
  public:
    explicit Line(const FakeHostLine& c) : c_(c) {}
    int Open(std::string* err) override { return c_.open ? c_.open(err) : 0; }
    void Configure(const LineParams& p) override
    {
        if (c_.configure)
            c_.configure(p);
    }
    void SetModem(bool dtr, bool rts) override
    {
        if (c_.setModem)
            c_.setModem(dtr, rts);
    }
    unsigned GetModem() override
    {
        return c_.getModem ? c_.getModem() : ModemDSR | ModemCTS | ModemDCD;
    }
    int Read(uint8_t* buf, int max) override { return c_.read ? c_.read(buf, max) : 0; }
    int Write(const uint8_t* buf, int n) override { return c_.write ? c_.write(buf, n) : n; }
    int PollFd() override { return -1; }
    void Close() override
    {
        if (c_.close)
            c_.close();
    }

  private:
    // Kept by reference: the peer's struct must outlive the line, and a function replaced in it
    // takes effect at the next call.
    const FakeHostLine& c_;
};

// A line that keeps its own calls.
class OwnLine : public Line {
  public:
    // The base is initialised before own_, so *c is read while c still holds the pointer. The move
    // hands over ownership without moving the heap object, so the reference in Line stays good.
    explicit OwnLine(std::unique_ptr<FakeHostLine> c) : Line(*c), own_(std::move(c)) {}

  private:
    std::unique_ptr<FakeHostLine> own_;
};

// Make, Exists and Path get only a port number, so they find the peer's functions here.
FakeHostPorts Ports;

bool Exists(int com) { return Ports.exists && Ports.exists(com); }
HostLine* Make(int com)
{
    const FakeHostLine* calls = Ports.line ? Ports.line(com) : nullptr;
    return calls ? new Line(*calls) : nullptr;
}
std::string Path(int com) { return Ports.path(com); }

} // namespace

HostLine* NewFakeHostLine(FakeHostLine calls)
{
    return new OwnLine(std::make_unique<FakeHostLine>(std::move(calls)));
}

void UseFakeHost(FakeHostPorts ports)
{
    Ports = std::move(ports);
    // Passed on by address, so it must outlast this call; a later call refills the same object.
    static HostLineFactory factory;
    factory = {Make, Exists, Ports.path ? Path : nullptr};
    SetHostLineFactory(&factory);
    PcReset(); // the machine built again over the new lines
}
