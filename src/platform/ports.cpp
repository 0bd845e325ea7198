// Port space dispatch over a small device table.
#include "platform/ports.h"
#include <vector>

// Each access goes to the first device, in mapping order, whose range holds the port, so where
// ranges overlap the one mapped earlier answers.
static std::vector<PortDev> devs;
static void (*trace)(bool, unsigned, int) = nullptr;

void PortSetTrace(void (*fn)(bool, unsigned, int)) { trace = fn; }

static const PortDev* Find(unsigned port)
{
    for (const PortDev& d : devs)
        if (port >= d.base && port < d.base + d.count)
            return &d;
    return nullptr;
}

int inp(unsigned port)
{
    port &= 0xffff;
    const PortDev* d = Find(port);
    // The device gets an offset: with base 20h, port 21h arrives as 1.
    int v = d ? (d->in(d->ctx, port - d->base) & 0xff) : 0xff;
    if (trace)
        trace(false, port, v);
    return v;
}

void outp(unsigned port, int value)
{
    port &= 0xffff;
    // Traced before the device acts, so any port access it makes in turn is traced after this one.
    if (trace)
        trace(true, port, value & 0xff);
    if (const PortDev* d = Find(port))
        d->out(d->ctx, port - d->base, value & 0xff);
}

// A 16-bit access on the PC's 8-bit bus: low byte first.
unsigned inpw(unsigned port)
{
    unsigned lo = inp(port);
    // Past FFFFh the second access wraps to port 0, as inp masks the number.
    return lo | (unsigned)inp(port + 1) << 8;
}

void outpw(unsigned port, unsigned value)
{
    outp(port, value & 0xff);
    outp(port + 1, (value >> 8) & 0xff);
}

void PortMap(const PortDev& d) { devs.push_back(d); }
void PortUnmapAll() { devs.clear(); }
