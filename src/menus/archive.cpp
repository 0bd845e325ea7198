// The archiving of a verified download: the clock read, the record built
// from the DumpBuffer, and the failure message on the screen and at the
// exit.
#include "menus/archive.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/exitprog.h"
#include "base/progname.h"
#include "dump/buffer.h"
#include "dump/dumpline.h"
#include "dump/fields.h"
#include "meter/exchange.h"
#include "meter/ops.h"
#include "history/pctime.h"
#include "history/why.h"
#include "platform/apart.h"
#include "platform/clock.h"
#include "platform/printable.h"
#include "ui/screen.h"

HistPlace HistoryOff()
{
    HistPlace p;
    p.off = true;
    return p;
}

HistAdded ArchiveTo(const HistPlace& place, const HistDownload& d)
{
    HistAdded out;
    if (place.path.empty()) {
        out.result = {1, place.error}; // SQLite's generic error code
        return out;
    }
    Db db;
    out.result = MakeHistoryFolder(place);
    if (out.result.ok())
        out.result = OpenHistory(db, place.path);
    if (out.result.ok())
        out = AddDownload(db, d);
    return out;
}

// A text for the screen: what the screen cannot show becomes '?'.
static std::string Showable(const std::string& text)
{
    std::string s = text;
    for (char& c : s)
        if ((unsigned char)c < ' ' || (unsigned char)c > '~')
            c = '?';
    return s;
}

static void ShowArchiveErr(const std::string& why)
{
    static const char msg[] = "The readings could not be added to the history.";
    std::string shown = Showable(why);
    DispMsg(12, CenterCol(msg), msg, 14, CenterCol(shown.c_str()), shown.c_str(), 0);
    // cut so the note keeps its line end within ExitNote's buffer
    std::string note = Printable(why).substr(0, 400);
    ExitNote("%s: %s: %s\n", ProgName, msg, note.c_str());
}

// The clock asked right after the dump: the meter is awake, and the
// clock's failure is no question (the download is archived without it).
struct ClockAsk {
    const MeterAsk* a;
};

static bool ClockStop(void* ctx)
{
    const MeterAsk& a = *static_cast<ClockAsk*>(ctx)->a;
    return a.stop(a.ctx);
}
static bool ClockReady(void*, int) { return true; }
static bool ClockSay(void* ctx, const MeterMsg& m)
{
    const MeterAsk& a = *static_cast<ClockAsk*>(ctx)->a;
    return m.id != MsgClockFailed && a.say(a.ctx, m);
}

struct ApartArchive {
    const HistPlace* place;
    const HistDownload* d;
};

// In the child: ArchiveTo's result as "code count fresh" and the message
// on the next line.
static std::string ArchiveInChild(void* ctx)
{
    const ApartArchive& job = *static_cast<ApartArchive*>(ctx);
    HistAdded added = ArchiveTo(*job.place, *job.d);
    return std::to_string(added.result.code) + " " + std::to_string(added.count) + " " +
           std::to_string(added.fresh) + "\n" + added.result.message;
}

// ArchiveTo in a child process: SQLite's code, caches and schema are
// mapped and allocated there, and glytab's own peak memory stays that of
// the download (about 1.8 MB less). Where no child can be made, here.
static HistAdded ArchiveApart(const HistPlace& place, const HistDownload& d)
{
    ApartArchive job{&place, &d};
    std::string answer;
    ApartResult how = RunApart(ArchiveInChild, &job, &answer);
    if (how == ApartNoChild)
        return ArchiveTo(place, d);
    HistAdded out;
    size_t nl = answer.find('\n');
    if (how != ApartDone || nl == std::string::npos) {
        out.result = {1, "the archiving stopped before it was done"}; // SQLite's generic error
        return out;
    }
    const char* p = answer.c_str();
    char* end = nullptr;
    out.result.code = int(strtol(p, &end, 10));
    out.count = int(strtol(end, &end, 10));
    out.fresh = int(strtol(end, &end, 10));
    out.result.message = answer.substr(nl + 1);
    return out;
}

HistDownload DownloadRecord(const MeterAsk& a, bool readClock)
{
    HistDownload d;
    d.header = DumpBuffer.Lines[0];
    for (int i = 1; i < DumpBuffer.Count; ++i)
        d.lines.emplace_back(DumpBuffer.Lines[i]);
    d.profile = DumpBuffer.LineLetter == 'I';
    d.source = HistFromDownload;

    char reply[ReplySize + 1] = "";
    ClockAsk inner{&a};
    const MeterAsk clock = {&inner, ClockStop, ClockReady, ClockSay, nullptr};
    bool answered = readClock && ReadClock(clock, reply, sizeof reply) == OpOk && reply[0];
    time_t now = ClkTime();
    d.pcTime = PcTimeText(now);
    DumpHdrRec h{};
    if (answered && ReadDumpHdr(DumpBuffer.Lines[0], &h) &&
        ClockOffset(reply, HdrDateOrder(h.DateFmt), now, &d.clockOffset)) {
        d.hasClock = true;
        d.meterClock = reply;
    }
    return d;
}

HistAdded ArchiveDownload(const MeterAsk& a, const HistPlace& place)
{
    if (place.off || DumpBuffer.Count < 1)
        return {};
    return ArchiveApart(place, DownloadRecord(a, true));
}

void ArchiveDump(const HistPlace& place)
{
    HistAdded added = ArchiveDownload(ScreenAsk(), place);
    if (!added.result.ok())
        ShowArchiveErr(HistoryWhy(added.result));
}
