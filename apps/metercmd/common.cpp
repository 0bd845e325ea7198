// What the commands share: the messages of glytab-meter's own, a failed
// operation's status, the history's place and the download.
#include "cmds.h"
#include "run.h"
#include "session.h"

#include "base/exitprog.h"
#include "dump/buffer.h"
#include "dump/files.h"
#include "dump/getdump.h"
#include "history/open.h"
#include "meter/exchange.h"
#include "platform/printable.h"

#include <cstdarg>
#include <cstdlib>

void Say(const MeterSession& s, const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    fputs("glytab-meter: ", s.err);
    vfprintf(s.err, fmt, ap);
    fputc('\n', s.err);
    va_end(ap);
}

int OpFailed(MeterSession& s, int result, const char* what)
{
    if (s.timedOut) {
        Say(s, "no meter answered within %g seconds on %s", double(s.timeoutUs) / 1e6,
            SessionDevice().c_str());
        return MeterSilent;
    }
    (void)result; // a command not taken leaves its error text in ReplyBuf too
    if (ReplyBuf[0]) {
        Say(s, "the meter on %s refused %s: %s", SessionDevice().c_str(), what,
            Printable(ReplyBuf).c_str());
        return MeterRefused;
    }
    return MeterSilent;
}

HistPlace HistoryFromEnv()
{
    return HistoryPlace(getenv("GLYTAB_HISTORY"), getenv("XDG_DATA_HOME"), getenv("HOME"));
}

int Download(MeterSession& s)
{
    EraseDump();
    OnExit(ExitFiles, CloseDumpFiles);
    MeterAsk a = SessionAsk(s);
    if (DownloadDump(a) != OpOk)
        return s.timedOut ? OpFailed(s, OpStopped, "") : MeterBadDump;
    if (!DumpBuffer.Verified) {
        // the length message was told: the records are not the whole dump
        EraseDump();
        return MeterBadDump;
    }
    return MeterDone;
}
