// Skip points: asking for a bounding record and matching records to it.
#include "select/skip.h"
#include "dump/buffer.h"
#include "dump/dumpline.h"
#include "select/range.h"
#include "platform/console/console.h"
#include "ui/getinp.h"
#include "ui/screen.h"
#include <cstdio>
#include <cstring>

SkipPoint SkipAfter;
SkipPoint SkipUntil;

bool SkipMatch(const SkipPoint& p, const char* date, const char* time)
{
    return strncmp(date, p.date, strlen(p.date)) == 0 && strncmp(time, p.time, strlen(p.time)) == 0;
}

// Asks for one prefix; 0 on ESC or an empty answer. The dump writes a
// one-digit month, day or hour with a leading blank, so "1/05" and "8:3"
// get one put in front of them.
static int AskPrefix(const char* what, const char* word, const char* prompt, char sep, char* buf,
                     int size)
{
    ConClear();
    DispMeterType();
    char text[80];
    snprintf(text, sizeof text, "Enter some starting characters of the %s %s which", what, word);
    PutAt(10, 10, text);
    PutAt(11, 10, "records are to be skipped; enter at least 1 character.");
    int len = GetInp(13, 10, prompt, nullptr, buf, size);
    if (len == 0)
        return 0;
    if (len >= 2 && len <= size - 2 && buf[0] != ' ' && buf[1] == sep) {
        memmove(buf + 1, buf, len + 1);
        buf[0] = ' ';
    }
    return 1;
}

// The first record the graph walk could meet (a reading with a value of
// the categories Regular, Check Solution or Check Strip) whose date and
// time begin with the prefixes.
static const char* FindMatch(const SkipPoint& p)
{
    DumpRec DumpRecord{};
    for (int i = DumpBuffer.FirstRec; i < DumpBuffer.Count; i++) {
        bool profile;
        int r =
            ParseDumpLine(DumpBuffer.Lines[i], {.minutes = CurRange != 0}, &DumpRecord, &profile);
        NoteProfile(profile);
        if (r != DlWhole && r != DlDecimal)
            continue;
        if (DumpRecord.Status < KindGlucose || DumpRecord.Status > KindCheckStrip)
            continue;
        if (SkipMatch(p, DumpRecord.Date, DumpRecord.Time))
            return DumpBuffer.Lines[i];
    }
    return nullptr;
}

int GetSkipPoint(const char* word, char* date, char* time)
{
    for (;;) {
        SkipPoint p{};
        if (!AskPrefix("date", word, "Date?", '/', p.date, sizeof p.date))
            return 0;
        if (!AskPrefix("time", word, "Time?", ':', p.time, sizeof p.time))
            return 0;
        char msg[120];
        const char* line = FindMatch(p);
        if (line) {
            snprintf(msg, sizeof msg,
                     "This record has matching date and time (\"%s\",\"%s\"):", p.date, p.time);
            int key = DispMsg(11, CenterCol(msg), msg, 13, CenterCol(line), line, 1);
            if (key == KeyEsc)
                continue;
            strcpy(date, p.date);
            strcpy(time, p.time);
            return 1;
        }
        snprintf(msg, sizeof msg, "No record has a date and time of \"%s\",\"%s\".", p.date,
                 p.time);
        if (DispMsg(12, CenterCol(msg), msg, 0, 0, nullptr, 1) == KeyEsc)
            return 0;
    }
}
