// The menus' answers to the download's questions: ScreenAsk's, with the
// dump's own message screens and its progress row.
#pragma once
#include "meter/ask.h"

const MeterAsk& DumpScreenAsk();
// The dump's message screens (the others go to ScreenSay); true unless
// the key ends the download.
bool DumpScreenSay(const MeterMsg& m);
// The download's screens: the debug trace restarted, the wait screen, the
// cleared screen, "Header record read." and the record count.
void DumpScreenStep(MeterStep s, int n);
