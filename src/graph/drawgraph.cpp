// DrawGraph and its selection walk.
#include "graph/drawgraph.h"
#include "graph/compindex.h"
#include "graph/grfile.h"
#include "graph/recrow.h"
#include "graph/scale.h"
#include "graph/screengraph.h"
#include "graph/stats.h"
#include "graph/title.h"
#include "dump/buffer.h"
#include "dump/dumpline.h"
#include "select/events.h"
#include "select/range.h"
#include "select/skip.h"
#include "base/settings.h"
#include "ui/screen.h"
#include <cstring>

const char* SelList[MaxDumpLines];
int SelCount = 0;
int SelMaxComp = 0;
bool SelMmol = false;

// 0 to go on with the walk, else the end of SelectRecords.
static int ShowBadLine(const char* line, GraphMode mode)
{
    if (mode == GraphToScreen)
        GraphLeave();
    int k = DispMsg(10, 34, "Bad dump line:", 12, CenterCol(line), line, 1);
    if (k == KeyEsc)
        return 2;
    if (mode == GraphToScreen && GraphInit() != 0) {
        ShowNoVga();
        return 3;
    }
    return 0;
}

int SelectRecords(GraphMode mode)
{
    ResetStats();
    SelCount = 0;
    SelMaxComp = 0;
    SelMmol = false;
    // With no start mark active nothing is pending, and the walk selects from the first record.
    bool untilPending = SkipUntil.active, afterPassed = false;
    int badLine = 0;
    if (CurRange)
        TakeRange();
    DumpRec DumpRecord{};
    for (int i = DumpBuffer.FirstRec; i < DumpBuffer.Count; i++) {
        const char* line = DumpBuffer.Lines[i];
        bool profile;
        int r = ParseDumpLine(line, {.minutes = CurRange != 0}, &DumpRecord, &profile);
        NoteProfile(profile);
        if (r == DlBad) {
            badLine = 1;
            // When the user goes on, the walk continues so that later bad lines are shown too, but
            // badLine stays set and the result is 1.
            if (int end = ShowBadLine(line, mode))
                return end;
            continue;
        }
        // This comes before the filters, so one decimal reading anywhere in the dump sets SelMmol,
        // even if its own line is not selected.
        if (r == DlDecimal)
            SelMmol = true;
        if (r > DlMeterErr)
            continue;
        const DumpRec& d = DumpRecord;
        if (d.Status < KindGlucose || d.Status > KindMeterErr)
            continue;
        // Lines past the end mark are still parsed, so their bad lines are reported and they still
        // count for NoteProfile and SelMmol; they are just not selected.
        if (afterPassed)
            continue;
        // Both marks are inclusive: the record matching SkipUntil falls through to the tests
        // below, and the one matching SkipAfter only shuts out those after it. They are tested
        // before the range and the event, so a record that those filters reject can still serve as
        // a mark.
        if (untilPending) {
            if (!SkipMatch(SkipUntil, d.Date, d.Time))
                continue;
            untilPending = false;
        }
        if (SkipAfter.active && SkipMatch(SkipAfter, d.Date, d.Time))
            afterPassed = true;
        if (CurRange && !InRange(d.Minutes))
            continue;
        if (!EvtPasses(d.Event))
            continue;
        // The list holds pointers into DumpBuffer, not copies, so the buffer must stay unchanged
        // until the graph is drawn or written.
        SelList[SelCount++] = line;
        AddStat(d.Status, d.Value);
        if (DumpBuffer.DumpMeter == MeterProfile) {
            int k = FindCompanions(d, 0);
            if (k > SelMaxComp)
                SelMaxComp = k;
        }
    }
    return badLine;
}

int PrepareGraph(GraphMode mode)
{
    if (int bad = SelectRecords(mode))
        return bad;
    // L0 after the walk: a Profile record met on an undetermined meter makes
    // the meter a Profile, and the rows then carry two-letter event names
    GraphScaleRec& g = GraphScale;
    g.L0 = Settings.meter == MeterProfile ? 32 : 31;
    g.compStart = g.L0 - 2;
    // Each companion column widens the label by 11: on a Profile with two companions, L is 32 + 22
    // = 54, while compStart stays at 30.
    g.L = SelMaxComp > 0 ? g.L0 + 11 * SelMaxComp : g.L0;
    MakeScale(SelMmol);
    return 0;
}

std::string HeadRow(int r)
{
    switch (r) {
    case 0: return TitleExp;
    case 1: return StatsHeader();
    case 2:
    case 3:
    case 4:
    case 5: return StatsLine(r - 2);
    case 7: return ScaleLine();
    case 8: return TickLine();
    default: return "";
    }
}

void DrawGraph(GraphMode mode)
{
    // Held for the whole function, so the rows drawn later can use the index as well as the walk,
    // and every return closes it.
    CompIndexScope companions;
    if (mode == GraphToScreen) {
        if (GraphInit() != 0) {
            ShowNoVga();
            return;
        }
        MeasureGraph();
    }
    // A bad line or ESC ends here with nothing drawn; in file mode GraphOut still has to be
    // closed, which DropGraphFile does.
    if (PrepareGraph(mode) != 0) {
        if (mode == GraphToFile) {
            DropGraphFile();
        } else {
            GraphLeave();
        }
        return;
    }
    if (mode == GraphToFile)
        WriteGraphFile();
    else
        ShowScreenGraph();
}
