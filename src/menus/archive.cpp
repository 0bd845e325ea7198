// The archiving of a verified download: the clock read, the record built
// from the DumpBuffer, and the failure message on the screen and at the
// exit.
#include "menus/archive.h"

#include <cstdio>
#include <cstring>

#include "base/exitprog.h"
#include "base/progname.h"
#include "dump/buffer.h"
#include "dump/dumpline.h"
#include "dump/fields.h"
#include "meter/clockread.h"
#include "meter/exchange.h"
#include "platform/clock.h"
#include "platform/printable.h"
#include "ui/screen.h"

// Seconds since 1970-01-01 of a broken-down wall time, no zone applied.
static int64_t WallSecs(int y, int mo, int d, int h, int mi, int s)
{
    return DaysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s;
}

static int64_t LocalWall(time_t t)
{
    struct tm tm = {};
    ClkLocal(t, &tm);
    return WallSecs(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

HistPlace HistoryOff()
{
    HistPlace p;
    p.off = true;
    return p;
}

std::string PcTimeText(time_t t)
{
    struct tm tm = {};
    ClkLocal(t, &tm);
    // the offset from the wall time itself: no zone field outside the platform
    int64_t off =
        WallSecs(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec) -
        int64_t(t);
    char sign = off < 0 ? '-' : '+';
    int64_t a = off < 0 ? -off : off;
    char buf[48];
    snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", tm.tm_year + 1900,
             tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, sign, int(a / 3600),
             int(a / 60 % 60));
    return buf;
}

bool ClockOffset(const char* reply, int order, time_t t, int64_t* offset)
{
    int y, mo, d, h, mi, s;
    if (!ReadClockFields(reply, order, &y, &mo, &d, &h, &mi, &s))
        return false;
    *offset = LocalWall(t) - WallSecs(y, mo, d, h, mi, s);
    return true;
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

void ArchiveDump(const HistPlace& place)
{
    if (place.off || DumpBuffer.Count < 1)
        return;
    HistDownload d;
    d.header = DumpBuffer.Lines[0];
    for (int i = 1; i < DumpBuffer.Count; ++i)
        d.lines.emplace_back(DumpBuffer.Lines[i]);
    d.profile = DumpBuffer.LineLetter == 'I';
    d.source = HistFromDownload;

    char reply[ReplySize];
    bool answered = ReadClockReply(reply, sizeof reply) != 0;
    time_t now = ClkTime();
    d.pcTime = PcTimeText(now);
    DumpHdrRec h{};
    if (answered && ReadDumpHdr(DumpBuffer.Lines[0], &h) &&
        ClockOffset(reply, HdrDateOrder(h.DateFmt), now, &d.clockOffset)) {
        d.hasClock = true;
        d.meterClock = reply;
    }

    HistAdded added = ArchiveTo(place, d);
    if (!added.result.ok())
        ShowArchiveErr(added.result.message);
}
