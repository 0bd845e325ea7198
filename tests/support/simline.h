// The simulated meter as the host line of a COM port, for the in-process
// scenario tests: the engine's paced bytes are read at the program's
// clock (ClkNowUs, the fake clock in the tests), its writes feed the
// engine, the line speed and frame reach the engine, DSR and CTS are on.
//
//   TestStart();
//   MeterSim* m = SimAttach(0, SimProfile);   // COM1; after TestStart
//   m->faults.cutAfter = 3;                   // configure freely
//   ... run the program ...
//   EXPECT_EQ(m->cmdLog.back(), "DMT01/05/96 08:05:00");
//   SimDetachAll();                           // back to the real devices
#pragma once
#include "engine/metersim.h"
#include "platform/uart/hostline.h"

// A fresh meter of the model (SimInit) on COMn (0-3), kept until
// SimDetachAll or the next SimAttach of that port. Installs the host line
// factory, which resets the emulated machine: attach before the program
// opens the port. Ports without a meter have no device.
MeterSim* SimAttach(int com = 0, int model = SimOneTouch);
MeterSim* SimAt(int com);         // nullptr when none is attached
void SimSetDsr(int com, bool on); // drop or raise the meter's DSR
void SimDetachAll();

// The adapter alone, over a meter that outlives it.
HostLine* NewSimLine(MeterSim* m, const bool* dsr);
