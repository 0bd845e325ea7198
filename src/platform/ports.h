// The PC's I/O port space: 8-bit and 16-bit reads and writes routed to the
// devices mapped on it. Unmapped ports read FFh and ignore writes.
#pragma once

int inp(unsigned port); // 0-255
void outp(unsigned port, int value);
unsigned inpw(unsigned port); // low byte at port, high at port + 1
void outpw(unsigned port, unsigned value);

// The device side: a range of ports [base, base + count) answered by in and
// out with the offset from base.
struct PortDev {
    unsigned base;
    unsigned count;
    int (*in)(void* ctx, unsigned off);
    void (*out)(void* ctx, unsigned off, int value);
    void* ctx;
};
void PortMap(const PortDev& d);
void PortUnmapAll();

// Tests: every access as it happens (write: value written; read: value read).
void PortSetTrace(void (*fn)(bool write, unsigned port, int value));
