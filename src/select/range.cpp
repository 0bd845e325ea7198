// Time ranges: the range in use, its test, and the range menu.
#include "select/range.h"
#include "select/parserange.h"
#include "platform/console/console.h"
#include "base/progname.h"
#include "base/exitprog.h"
#include "base/settings.h"
#include "ui/getinp.h"
#include "ui/screen.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>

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
    return t >= RangeStart || t < RangeEnd;
}

void ClearRange(int k)
{
    TimeRange& r = Settings.Ranges[k];
    free(r.text);
    free(r.title);
    r.text = r.title = nullptr;
    r.start = r.end = 0;
}

static void DeleteRange()
{
    char buf[2];
    if (GetInp(21, 5, "Range Number to delete?", nullptr, buf, sizeof buf) == 0)
        return;
    int k = buf[0] - '1';
    if (k < 0 || k >= NumRanges || !Settings.Ranges[k].text) {
        Bell();
        return;
    }
    ClearRange(k);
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
    if (!ParseRange(text, msg, &start, &end)) {
        DispMsg(11, CenterCol(text), text, 13, CenterCol(msg), msg, 0);
        return;
    }
    char title[MaxTitle + 1];
    if (GetInp(21, 5, "Title?", Settings.GraphTitle, title, sizeof title) == 0)
        title[0] = '\0';
    TimeRange& r = Settings.Ranges[k];
    r.text = DupOrDie(text, "%s: no space for time range: %s\n");
    r.title = DupOrDie(title, "%s: no space for title: %s\n");
    r.start = start;
    r.end = end;
    CurRange = k + 1;
    SetGraphTitle(r.title);
}

void RangeMenu()
{
    for (;;) {
        ConClear();
        DispPrompt(PromptEsc);
        int used = 0;
        for (int k = 0; k < NumRanges; k++)
            used += Settings.Ranges[k].text != nullptr;
        int row = 3;
        if (used)
            PutAt(row++, 6, "Use one of these ranges by typing its number:");
        char line[160];
        for (int k = 0; k < NumRanges; k++) {
            const TimeRange& r = Settings.Ranges[k];
            if (!r.text)
                continue;
            snprintf(line, sizeof line, "%c %d.  %s (%d:%02d-%d:%02d)",
                     k + 1 == CurRange ? '>' : ' ', k + 1, r.text, r.start / 60, r.start % 60,
                     r.end / 60, r.end % 60);
            PutAt(row++, 6, line);
            if (r.title) {
                snprintf(line, sizeof line, "\"%s\"", r.title);
                PutAt(row++, 12, line);
            }
        }
        if (used)
            PutAt(row++, 6, "D - Delete range");
        PutAt(row++, 6, "N - define New range");
        if (CurRange > 0) {
            snprintf(line, sizeof line, "S - Stop using range %d.", CurRange);
            PutAt(row++, 6, line);
        }
        PutAt(row, 6, "X - eXit");

        int key = WaitKey();
        if (key == KeyEsc || key == 'x' || key == 'X')
            return;
        if (key == 'd' || key == 'D') {
            if (used)
                DeleteRange();
            else
                Bell();
        } else if (key == 'n' || key == 'N')
            NewRange();
        else if (key == 's' || key == 'S') {
            if (CurRange == 0)
                Bell();
            else {
                CurRange = 0;
                SetGraphTitle(Settings.CfTitle);
            }
        } else if (key >= '1' && key <= '6') {
            const TimeRange& r = Settings.Ranges[key - '1'];
            if (r.text) {
                CurRange = key - '0';
                SetGraphTitle(r.title);
            } else
                Bell();
        } else
            Bell();
    }
}
