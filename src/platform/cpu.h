// The PC's processor side of interrupts: the interrupt flag and the
// interrupt vector table. Hardware interrupts are delivered at poll points
// (pc.h) only while the flag is set; a handler runs with the flag clear.
#pragma once

typedef void (*IsrFunc)();

void IntDisable(); // CLI
void IntEnable();  // STI
bool IntEnabled(); // the flag

IsrFunc GetVect(int n); // vector 0-255; nullptr when none
void SetVect(int n, IsrFunc f);

// Power-on state: flag set, every vector empty (tests, hardware reset).
void CpuReset();
