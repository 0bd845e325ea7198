// What the commands share: the messages of glytab-meter's own, a failed
// operation's status, the history's place and the download.
#include "cmds.h"
#include "run.h"
#include "session.h"

#include "base/exitprog.h"
#include "companion/exits.h"
#include "companion/place.h"
#include "dump/buffer.h"
#include "dump/files.h"
#include "dump/getdump.h"
#include "meter/exchange.h"
#include "platform/printable.h"

#include <cstdarg>

std::vector<char*> ArgvOf(const Args& a)
{
    std::vector<char*> v;
    for (const std::string& s : a)
        v.push_back(const_cast<char*>(s.c_str()));
    return v;
}

void Say(const MeterSession& s, const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    fputs("glytab-meter: ", s.err);
    vfprintf(s.err, fmt, ap);
    fputc('\n', s.err);
    va_end(ap);
}

void Summary(MeterSession& s, const char* fmt, ...)
{
    char buf[1024];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    s.summary = Printable(buf);
}

int OpFailed(MeterSession& s, int result, const char* what)
{
    if (s.timedOut) {
        Say(s, "no meter answered within %g seconds on %s", double(s.timeoutUs) / 1e6,
            SessionPort(s).c_str());
        // which device is which COM port, when the user named none
        if (!s.portGiven)
            Say(s, "%s", SessionPortMap().c_str());
        return MeterSilent;
    }
    (void)result; // a command not taken leaves its error text in ReplyBuf too
    if (ReplyBuf[0]) {
        Say(s, "the meter on %s refused %s: %s", SessionPort(s).c_str(), what,
            Printable(ReplyBuf).c_str());
        return MeterRefused;
    }
    return MeterSilent;
}

int HistoryOn(std::string* path, std::string* why)
{
    int r = HistoryFile(nullptr, path, why);
    // with no --db of glytab-meter's own, "bad input" is the history off
    if (r == CompBadInput)
        return HistoryIsOff;
    return r == CompDone ? int(MeterDone) : int(MeterBadDump);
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
