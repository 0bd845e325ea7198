// The master 8259 interrupt controller at ports 20h (command) and 21h
// (mask). IRQ 0 has the highest priority; a line in service holds back
// itself and every lower one until a non-specific end-of-interrupt (20h
// written to port 20h).
#pragma once

enum { PicCmd = 0x20, PicMask = 0x21, PicEoi = 0x20, PicVectorBase = 8 };

void PicReset();    // mask B8h (the usual DOS PC), nothing in service
void PicMapPorts(); // puts the controller on ports 20h/21h
// The CPU acknowledges a request on line irq: true (and the line is now in
// service) when the mask and the priority let it through.
bool PicAck(int irq);
unsigned PicInService(); // in-service register (tests)
