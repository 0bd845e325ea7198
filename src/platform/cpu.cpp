// The interrupt flag and the vector table of the emulated PC.
#include "platform/cpu.h"

static bool intFlag = true;
static IsrFunc vectors[256];

void IntDisable() { intFlag = false; }
void IntEnable() { intFlag = true; }
bool IntEnabled() { return intFlag; }

IsrFunc GetVect(int n) { return vectors[n & 0xff]; }
void SetVect(int n, IsrFunc f) { vectors[n & 0xff] = f; }

void CpuReset()
{
    intFlag = true;
    for (auto& v : vectors)
        v = nullptr;
}
