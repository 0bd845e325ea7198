// The 8259's mask, in-service register and end-of-interrupt.
#include "platform/pic.h"
#include "platform/ports.h"

static unsigned mask = 0xb8;
static unsigned isr = 0;
static int readIsr = 0; // OCW3 choice of what port 20h reads

void PicReset()
{
    mask = 0xb8;
    isr = 0;
    readIsr = 0;
}

static int PicIn(void*, unsigned off)
{
    if (off == 1)
        return mask;
    return readIsr ? isr : 0; // no requests are latched: they are taken at once
}

static void PicOut(void*, unsigned off, int v)
{
    if (off == 1) {
        mask = v & 0xff;
        return;
    }
    if ((v & 0x18) == 0x08) { // OCW3
        if (v & 2)
            readIsr = v & 1;
        return;
    }
    if ((v & 0x18) == 0 && (v & 0xe0) == 0x20) { // non-specific EOI
        for (int i = 0; i < 8; i++)
            if (isr & (1u << i)) {
                isr &= ~(1u << i);
                break;
            }
    } else if ((v & 0x18) == 0 && (v & 0xe0) == 0x60) { // specific EOI
        isr &= ~(1u << (v & 7));
    }
}

void PicMapPorts() { PortMap({PicCmd, 2, PicIn, PicOut, nullptr}); }

bool PicAck(int irq)
{
    if (irq < 0 || irq > 7 || (mask & (1u << irq)))
        return false;
    if (isr & ((2u << irq) - 1)) // same or higher priority in service
        return false;
    isr |= 1u << irq;
    return true;
}

unsigned PicInService() { return isr; }
