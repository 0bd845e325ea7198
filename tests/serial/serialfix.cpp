/*
 * Gathers traced port accesses in one global list, which TraceOn empties before installing the
 * hook.
 */
#include "serialfix.h"
#include "platform/pc.h"

std::vector<PortAccess> Trace;

static void Record(bool write, unsigned port, int value) { Trace.push_back({write, port, value}); }

void TraceOn()
{
    Trace.clear();
    PortSetTrace(Record);
}

void TraceOff() { PortSetTrace(nullptr); }

void Pump() { PcPoll(); }
