// The one command exchange every operation goes through: the meter made
// ready, the command sent, its reply read, a failure told and retried as
// the caller answers.
#include "meter/exchange.h"
#include "meter/ops.h"

const char* FailText(MeterMsgId id)
{
    switch (id) {
    case MsgCmdFailed: return "Command failed";
    case MsgClockFailed: return "Date read/set error";
    case MsgZeroFailed: return "The command to zero the datalog may have failed.";
    case MsgDumpCmdFailed: return "Dump command failed.";
    default: return "";
    }
}

OpResult MeterCommand(const MeterAsk& a, const MeterCall& c)
{
    for (;;) {
        if (!a.ready(a.ctx, 1))
            return OpStopped;
        if (c.clockStep && a.step)
            a.step(a.ctx, StepClock, 0);
        bool refused = false;
        if (AskSendCmd(a, c.cmd, c.letter)) {
            AskRdLine(a, ReplyBuf, ReplySize);
            if (!c.accept || c.accept(ReplyBuf))
                return OpOk;
            refused = true;
        }
        if (!a.say(a.ctx, {c.fail, FailText(c.fail), c.withReply ? ReplyBuf : nullptr, 0}))
            return refused ? OpRefused : OpStopped;
    }
}
