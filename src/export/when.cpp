/*
 * Settles a reading's local time, instant and UTC offset together in one struct, from which the
 * formatters and the day count then work without asking for the zone again.
 */
#include "export/when.h"

#include <cstdio>

#include "dump/fields.h"
#include "platform/zone.h"

ExportTime ExportTimeOf(const Reading& r, bool meterTime)
{
    ExportTime t;
    t.local = ReadingTime(r, meterTime);
    t.trueTime = !meterTime && r.hasOffset;
    LocalToUtc(WallSeconds(t.local), &t.utc, &t.offset);
    return t;
}

ExportTime ExportAt(const ExportTime& t, int64_t utc)
{
    ExportTime m = t;
    m.utc = utc;
    // The local time is derived anew from the instant, so the two fields still agree after the
    // move.
    m.local = WallFromSeconds(utc + t.offset);
    return m;
}

std::string IsoTime(const ExportTime& t)
{
    const WallTime& w = t.local;
    // The sign is printed apart, so the parts come from the magnitude: -12600 gives -03:30.
    int off = t.offset < 0 ? -t.offset : t.offset;
    char buf[48];
    int n = snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", w.y, w.mo, w.d,
                     w.h, w.mi, w.s, t.offset < 0 ? '-' : '+', off / 3600, off / 60 % 60);
    // Offsets of whole minutes are the rule since 1972; older local mean
    // times keep their seconds.
    if (off % 60)
        snprintf(buf + n, sizeof buf - n, ":%02d", off % 60);
    return buf;
}

std::string SheetTime(const ExportTime& t)
{
    const WallTime& w = t.local;
    char buf[32];
    snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", w.y, w.mo, w.d, w.h, w.mi, w.s);
    return buf;
}

int64_t ExportDay(const ExportTime& t) { return DaysFromCivil(t.local.y, t.local.mo, t.local.d); }
