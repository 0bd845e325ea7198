// The Profile dump rewritten into the meter's current formats: day and
// month swapped, 24-hour and AM/PM times exchanged, mg/dL and mmol/L
// converted with the factor 18.
#include "dump/reformat.h"

#include <cstdio>
#include <cstring>

#include "dump/buffer.h"
#include "dump/dumpline.h"
#include "dump/dumpmsg.h"
#include "meter/detect.h"
#include "meter/ops.h"
#include "meter/status.h"
#include "base/convert.h"
#include "base/parsetime.h"
#include "ui/screen.h"

// The answer is ignored and 1 returned, so a caller can report and fail in one statement.
static int Cant(const MeterAsk& a, const char* what, const char* line)
{
    a.say(a.ctx, {MsgReformat, what, line, 0});
    return 1;
}

// The three numbers of a date of one or two digits each, separated by '/'
// (blanks ignored). false for anything else.
static bool DateParts(const char* date, int num[3])
{
    const char* p = date;
    for (int k = 0; k < 3; k++) {
        // The first number has no separator before it; k being 0 skips the test and leaves p in
        // place.
        if (k && *p++ != '/')
            return false;
        int digits;
        num[k] = (int)ScanSpaced(p, &p, 99, &digits);
        if (digits < 1 || digits > 2)
            return false;
    }
    return *p == 0;
}

// The same swap serves both directions, since the two orders differ just in their first two
// numbers: "30/03/96" gives 30, 3, 96 and becomes " 3/30/96". The numbers are not checked against
// the calendar.
int RefmtDate(char* out, const DumpRec& rec, const char* line, const MeterAsk& a)
{
    int num[3] = {0, 0, 0};
    if (!DateParts(rec.Date, num))
        return Cant(a, "Can't reformat date:", line);
    snprintf(out, DumpFieldSize, "%2d/%02d/%02d", num[1], num[0], num[2]);
    return 0;
}

int RefmtTime(char* out, const DumpRec& rec, const char* line, const MeterAsk& a)
{
    const char* t = rec.Time;
    char msg[80] = "";
    // ParseTime counts minutes from midnight, negative for a bad time: 8:25 is 505, which splits
    // into 8 and 25. Seconds are lost on the way and written as 00.
    int m = ParseTime(&t, msg);
    if (m < 0)
        return Cant(a, "Can't reformat time:", line);
    int h = m / 60, n = m % 60;
    char buf[40];
    if (strncmp(MeterStatus.TimeFmt, "24:00", 5) == 0)
        snprintf(buf, sizeof buf, "%2d:%02d:00   ", h, n);
    else if (h < 12)
        snprintf(buf, sizeof buf, "%2d:%02d:00 AM", h, n);
    else
        snprintf(buf, sizeof buf, "%2d:%02d:00 PM", h - 12, n);
    // Cuts the text to what out can hold before the copy.
    buf[DumpFieldSize - 1] = 0;
    strcpy(out, buf);
    return 0;
}

// Converts towards MeterStatus.Units, taking the record to be in the other unit, so call it just
// when the unit has changed. A '?' after the number is put back from Status.
int RefmtUnits(char* out, const DumpRec& rec, const char* line, const MeterAsk& a)
{
    const DumpRec& r = rec;
    const char* flag = r.Status == KindMeterErr ? "?" : " ";
    const char* mark;
    switch (r.Kind) {
    case KindGlucose: mark = nullptr; break;
    case KindCheckSol: mark = "C "; break;
    case KindCheckStrip: mark = "! "; break;
    // These readings hold no glucose number to convert, and for the HIGH kinds Value was not set
    // by the parser, so the text is copied as it stands.
    case KindHigh:
    case KindBolus:
    case KindInsulin:
    case KindCarb:
    case KindStripHigh:
        snprintf(out, DumpFieldSize, "%.*s", DumpFieldSize - 1, r.Reading);
        return 0;
    default: return Cant(a, "Can't reformat units:", line);
    }
    char buf[64];
    // 5.5 times 18 is 99, written "   99 "; the other way, 99 / 18 is 5.5, written "MM 5.5 ".
    if (strncmp(MeterStatus.Units, "MG/DL", 5) == 0) {
        double v = r.Value * 18;
        // A value from a damaged line may not fit a field at all.
        if (!(v > -1e9 && v < 1e9))
            return Cant(a, "Can't reformat units:", line);
        snprintf(buf, sizeof buf, "%s%3d%s", mark ? mark : "  ", int(v), flag);
    } else {
        double v = r.Value / 18;
        if (!(v > -1e9 && v < 1e9))
            return Cant(a, "Can't reformat units:", line);
        snprintf(buf, sizeof buf, "%s%4.1f%s", mark ? mark : "MM", v, flag);
    }
    if (strlen(buf) >= DumpFieldSize)
        return Cant(a, "Can't reformat units:", line);
    strcpy(out, buf);
    return 0;
}

int ReformatDump() { return ReformatDump(DumpScreenAsk()); }

// Compares the formats from the dump's header with those the meter reports now and rewrites the
// lines if any differ. A bad line is counted and the loop goes on, so the user hears of each one,
// but a single error makes the whole dump fail.
int ReformatDump(const MeterAsk& a)
{
    // ReadSetting changes MeterStatus, where ParseDumpHdr left the header's formats, so these must
    // be copied first.
    char date[StatusLen], time[StatusLen], units[StatusLen];
    strcpy(date, MeterStatus.DateFmt);
    strcpy(time, MeterStatus.TimeFmt);
    strcpy(units, MeterStatus.Units);

    WaitText = "Getting field formats";
    int ok = ReadSetting(a, 'A') == OpOk;
    // Restored before the result is looked at, so a failure does not leave the special wait text
    // behind.
    WaitText = WaitTextDefault;
    if (!ok)
        return 1;

    bool newDate = strcmp(date, MeterStatus.DateFmt) != 0;
    bool newTime = strcmp(time, MeterStatus.TimeFmt) != 0;
    bool newUnits = strcmp(units, MeterStatus.Units) != 0;
    if (!newDate && !newTime && !newUnits)
        return 0;

    char text[256];
    // The count is that of the records held, not the one the old header gave: Count 251 with
    // FirstRec 1 writes 250.
    snprintf(text, sizeof text, " %3d,\"%s\",\"%s\",\"%s\",\"%s\",\"%s\",\"%s\",\"%s\"",
             DumpBuffer.Count - DumpBuffer.FirstRec, MeterStatus.SerialNo, MeterStatus.Language,
             MeterStatus.DateFmt, MeterStatus.TimeFmt, MeterStatus.Units, DumpBuffer.HdrField6,
             DumpBuffer.HdrField7);
    if (PutDumpLine(0, text))
        return 1;

    // a Profile's dump: the meter setting is a Profile already
    int errors = 0;
    // Shared by all lines, so after a HIGH reading Value is still an earlier line's; RefmtUnits
    // does not use it for those kinds.
    DumpRec DumpRecord{};
    for (int i = DumpBuffer.FirstRec; i < DumpBuffer.Count; ++i) {
        const char* line = DumpBuffer.Lines[i];
        if (ParseDumpLine(line, {}, &DumpRecord) == DlBad) {
            a.say(a.ctx, {MsgBadLine, "Bad dump line:", line, i});
            ++errors;
            continue;
        }
        // Start as copies, so a field whose format did not change goes back unaltered.
        char d[DumpFieldSize], t[DumpFieldSize], r[DumpFieldSize];
        strcpy(d, DumpRecord.Date);
        strcpy(t, DumpRecord.Time);
        strcpy(r, DumpRecord.Reading);
        // Stops at the first field that fails, giving one message per line.
        if ((newDate && RefmtDate(d, DumpRecord, line, a)) ||
            (newTime && RefmtTime(t, DumpRecord, line, a)) ||
            (newUnits && RefmtUnits(r, DumpRecord, line, a))) {
            ++errors;
            continue;
        }
        snprintf(text, sizeof text, "\"%s\",\"%s\",\"%s\",\"%s\", %2d", DumpRecord.Day, d, t, r,
                 DumpRecord.Event);
        if (PutDumpLine(i, text))
            ++errors;
    }
    return errors ? 1 : 0;
}
