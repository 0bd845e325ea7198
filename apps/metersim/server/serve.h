// The pty server of glytab-metersim: serves a meter on a new pty until a
// signal, a "drop" fault or the --run program ends it.
#pragma once
#include "engine/metersim.h"
#include "options.h"

// Serves m as the options say (m's model, readings and faults already
// set from the command line). Returns the exit status: 0 after a signal
// or a closed link, the --run program's own status (128 + its signal if
// killed), 1 when the pty, its link, the log or the child cannot be set
// up or polling fails.
int ServeMeter(MeterSim& m, const ServerOpts& o);
