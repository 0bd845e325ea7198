// zero: the meter's readings cleared, only when asked with --yes and, with
// the history on, only once the history holds every one of them.
#include "cmds.h"
#include "run.h"
#include "session.h"

#include "dump/buffer.h"
#include "history/contains.h"
#include "history/open.h"
#include "meter/exchange.h"
#include "meter/ops.h"
#include "platform/printable.h"

bool ParseZero(const Args& a, ZeroOpts* o, std::string* why)
{
    for (const std::string& s : a) {
        if (s == "--yes")
            o->yes = true;
        else if (s == "--force")
            o->force = true;
        else {
            *why = "zero: unknown argument: " + s;
            return false;
        }
    }
    // Checked after the loop so that the order of the arguments does not matter. --force alone is
    // refused here too: it only lets RunZero skip the history check and does not stand in for
    // --yes.
    if (!o->yes) {
        *why = "zero clears the meter's readings: give --yes to do it";
        return false;
    }
    return true;
}

namespace {

// MeterDone when the history holds every reading the meter has.
int Archived(MeterSession& s)
{
    std::string path, why;
    int place = HistoryOn(&path, &why);
    if (place == HistoryIsOff)
        return MeterDone;
    if (int st = Download(s))
        return st;
    std::vector<std::string> lines;
    for (int i = 1; i < DumpBuffer.Count; ++i)
        lines.push_back(DumpBuffer.Lines[i]);
    std::string header = DumpBuffer.Lines[0];
    EraseDump();
    // A history that could not be placed is told only after the download, so a silent meter's
    // status comes before this one.
    if (place != MeterDone) {
        Say(s, "history: %s", why.c_str());
        return MeterUsage;
    }
    Db db;
    int missing = 0;
    DbResult r = OpenHistory(db, path);
    if (r.ok())
        r = HistoryMissing(db, header, lines, &missing);
    if (!r.ok()) {
        Say(s, "history %s: %s", path.c_str(), r.message.c_str());
        return MeterUsage;
    }
    if (missing) {
        Say(s,
            "%d of the meter's %zu readings are not in the history: download them first"
            " (glytab-meter dump), or give --force",
            missing, lines.size());
        return MeterUsage;
    }
    return MeterDone;
}

} // namespace

int RunZero(MeterSession& s, const ZeroOpts& o, FILE*)
{
    // Any nonzero status from Archived ends the command before the meter is asked to clear
    // anything.
    if (!o.force)
        if (int st = Archived(s))
            return st;
    // Emptied first, so that text found here after a failure belongs to this request; an older
    // reply left in the buffer would be taken for a refusal.
    ReplyBuf[0] = '\0';
    int r = ZeroMeter(SessionAsk(s));
    if (r == OpOk) {
        Summary(s, "zero: the readings cleared on %s", SessionPort(s).c_str());
        return MeterDone;
    }
    // OpFailed ends in MeterSilent on both of these paths.
    if (s.timedOut || !ReplyBuf[0])
        return OpFailed(s, r, "DMZ");
    Say(s, "Command response: Z%s", Printable(ReplyBuf).c_str());
    return MeterRefused;
}
