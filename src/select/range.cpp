// Time ranges: the range in use, its test, and the range menu.
#include "select/range.h"
#include "select/parserange.h"
#include "select/slotmenu.h"
#include "platform/console/console.h"
#include "base/progname.h"
#include "base/exitprog.h"
#include "base/settings.h"
#include "ui/getinp.h"
#include "ui/screen.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Keeps the table of time ranges and the choice among them. The menu runs in SlotMenu, which calls
// back into the functions here to list, use, delete and define ranges. CurRange is a slot index
// plus one, and TakeRange copies that range's limits to RangeStart and RangeEnd, the only values
// InRange looks at, so a new choice takes effect at the next TakeRange.
int CurRange = 0;
static int RangeStart, RangeEnd;

void TakeRange()
{
    if (CurRange >= 1 && CurRange <= NumRanges) {
        RangeStart = Settings.Ranges[CurRange - 1].start;
        RangeEnd = Settings.Ranges[CurRange - 1].end;
    }
}

bool InRange(int t)
{
    if (RangeStart < RangeEnd)
        return RangeStart <= t && t < RangeEnd;
    // Over midnight either side will do: for 22:00-6:00, held as 1320 and 360, 1380 and 300 are
    // inside and 720 is not.
    return t >= RangeStart || t < RangeEnd;
}

void ClearRange(int k)
{
    TimeRange& r = Settings.Ranges[k];
    free(r.text);
    free(r.title);
    // A null text marks the slot as free for NewRange and RangeInUse.
    r.text = r.title = nullptr;
    r.start = r.end = 0;
}

static void DeleteRange()
{
    char buf[2];
    if (GetInp(21, 5, "Range Number to delete?", nullptr, buf, sizeof buf) == 0)
        return;
    // Turns the typed digit into a slot index, '3' into 2; other characters fall outside the
    // limits or are refused below.
    int k = buf[0] - '1';
    if (k < 0 || k >= NumRanges || !Settings.Ranges[k].text) {
        Bell();
        return;
    }
    ClearRange(k);
    // The freed slot has both limits at 0, which InRange would take as the whole day.
    if (CurRange == k + 1)
        CurRange = 0;
}

static void NewRange()
{
    int k = 0;
    while (k < NumRanges && Settings.Ranges[k].text)
        k++;
    if (k == NumRanges) {
        DispMsg(12, 22, "No ranges available; delete one first", 0, 0, nullptr, 1);
        return;
    }
    char text[MaxTitle + 1];
    if (GetInp(21, 5, "Range?", nullptr, text, sizeof text) == 0)
        return;
    char msg[RangeMsgSize + 20];
    int16_t start, end;
    // The range is checked before the title is asked for, and the slot stays untouched until both
    // answers are in.
    if (!ParseRange(text, msg, &start, &end)) {
        DispMsg(11, CenterCol(text), text, 13, CenterCol(msg), msg, 0);
        return;
    }
    char title[MaxTitle + 1];
    if (GetInp(21, 5, "Title?", Settings.GraphTitle, title, sizeof title) == 0)
        title[0] = '\0';
    TimeRange& r = Settings.Ranges[k];
    // The slot owns both copies, and ClearRange frees them.
    r.text = DupOrDie(text, "%s: no space for time range: %s\n");
    r.title = DupOrDie(title, "%s: no space for title: %s\n");
    r.start = start;
    r.end = end;
    CurRange = k + 1;
    SetGraphTitle(r.title);
}

static bool RangeInUse(int n) { return Settings.Ranges[n - 1].text != nullptr; }

static void ShowRange(int n, char mark, int col, int* row)
{
    const TimeRange& r = Settings.Ranges[n - 1];
    char line[160];
    // Minutes are split into hours and minutes, so 485 shows as 8:05.
    snprintf(line, sizeof line, "%c %d.  %s (%d:%02d-%d:%02d)", mark, n, r.text, r.start / 60,
             r.start % 60, r.end / 60, r.end % 60);
    PutAt((*row)++, col, line);
    if (r.title) {
        snprintf(line, sizeof line, "\"%s\"", r.title);
        PutAt((*row)++, 12, line);
    }
}

static void UseRange(int n)
{
    CurRange = n;
    SetGraphTitle(Settings.Ranges[n - 1].title);
}

static bool StopRange()
{
    // False makes SlotMenu ring the bell, as there is nothing to stop.
    if (CurRange == 0)
        return false;
    CurRange = 0;
    SetGraphTitle(Settings.CfTitle);
    return true;
}

void RangeMenu()
{
    // SlotMenu takes any current number from 0 up as a slot in use, so "none" is turned from 0
    // into -1. The remove and define callbacks drop the entry row they are given, because the
    // range prompts have a fixed place on row 21.
    static const SlotMenuDef menu = {
        .first = 1,
        .last = NumRanges,
        .col = 6,
        .heading = "Use one of these ranges by typing its number:",
        .deleteText = "D - Delete range",
        .newText = "N - define New range",
        .stopFmt = "S - Stop using range %d.",
        .meterType = false,
        .freeSlotRings = true,
        .inUse = RangeInUse,
        .current = [] { return CurRange != 0 ? CurRange : -1; },
        .show = ShowRange,
        .slotOf = [](int key) { return key >= '1' && key <= '0' + NumRanges ? key - '0' : -1; },
        .use = UseRange,
        .remove = [](int) { DeleteRange(); },
        .define = [](int, int) { NewRange(); },
        .stop = StopRange,
    };
    SlotMenu(menu);
}
