// What the commands share: the messages of glytab-meter's own, the
// history's place and the verified download.
#include "cmds.h"
#include "run.h"
#include "session.h"

#include "base/exitprog.h"
#include "dump/buffer.h"
#include "dump/files.h"
#include "dump/getdump.h"
#include "history/open.h"

#include <cstdarg>
#include <cstdlib>

void Say(const char* fmt, ...)
{
    FILE* err = Session ? Session->err : stderr;
    va_list ap;
    va_start(ap, fmt);
    fputs("glytab-meter: ", err);
    vfprintf(err, fmt, ap);
    fputc('\n', err);
    va_end(ap);
}

int ExchangeFailed()
{
    if (Session->timedOut)
        Say("no meter answered within %g seconds", double(Session->timeoutUs) / 1e6);
    return MeterSilent;
}

HistPlace HistoryFromEnv()
{
    return HistoryPlace(getenv("GLYTAB_HISTORY"), getenv("XDG_DATA_HOME"), getenv("HOME"));
}

int Download()
{
    EraseDump();
    OnExit(ExitFiles, CloseDumpFiles);
    GetDump();
    if (DumpBuffer.Count == 0)
        return Session->timedOut ? ExchangeFailed() : MeterBadDump;
    if (DumpIncomplete) {
        // the length message was told; the records are not the whole dump
        EraseDump();
        return MeterBadDump;
    }
    return MeterDone;
}
