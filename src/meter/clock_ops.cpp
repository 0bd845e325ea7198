// The clock's and the datalog's operations: reading and setting the date
// and time, zeroing the readings.
#include "base/convert.h"
#include "meter/exchange.h"
#include "meter/ops.h"
#include <cstdio>

OpResult ReadClock(const MeterAsk& a, char* buf, int size)
{
    buf[0] = '\0';
    if (OpResult r = MeterCommand(a, {"DMF", 'F', MsgClockFailed, nullptr, false, true}))
        return r;
    // the exchange ate the letter; the rest of the line follows it
    if (ReplyBuf[0] != '\0')
        snprintf(buf, size, "F%s", ReplyBuf);
    return OpOk;
}

static bool ClockSet(const char* reply) { return reply[0] == ' ' && reply[1] == '"'; }

OpResult SetClock(const MeterAsk& a, const char* cmd)
{
    return MeterCommand(a, {cmd, 'T', MsgClockFailed, ClockSet, true, true});
}

static bool Zeroed(const char* reply) { return AsciiEq(reply, " 005A"); }

OpResult ZeroMeter(const MeterAsk& a)
{
    return MeterCommand(a, {"DMZ", 'Z', MsgZeroFailed, Zeroed, false, false});
}
