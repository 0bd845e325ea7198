// Time zones through the C library's zone database: the zone is chosen by
// TZ, and offsets are read back with localtime_r, never guessed by mktime,
// so that times around a clock change come out the same on every system.
#include "platform/zone.h"

#include <sys/stat.h>

#include <cstdlib>
#include <ctime>

// A zone name (as opposed to a POSIX rule such as "EST5EDT,M3.2.0,M11.1.0"
// or "UTC0") names a file of the zone database.
static bool ZoneFileExists(const char* name)
{
    if (name[0] == '/') {
        struct stat st;
        return stat(name, &st) == 0 && S_ISREG(st.st_mode);
    }
    const char* dir = getenv("TZDIR");
    std::string path = std::string(dir && *dir ? dir : "/usr/share/zoneinfo") + "/" + name;
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

static bool LooksLikeRule(const char* z)
{
    for (const char* p = z; *p; ++p)
        if ((*p >= '0' && *p <= '9') || *p == ',' || *p == '<')
            return true;
    return false;
}

static bool KnownZone(const char* zone)
{
    const char* name = zone[0] == ':' ? zone + 1 : zone;
    return *name && (ZoneFileExists(name) || LooksLikeRule(name));
}

bool UseZone(const char* zone, std::string* why)
{
    const char* env = getenv("TZ");
    const char* z = zone ? zone : env && *env ? env : nullptr;
    if (z && !KnownZone(z)) {
        *why = std::string("unknown time zone \"") + z + "\"" + (zone ? "" : " in TZ");
        return false;
    }
    if (zone)
        setenv("TZ", zone, 1);
    tzset();
    return true;
}

static int OffsetAt(int64_t t)
{
    time_t tt = time_t(t);
    struct tm tm;
    if (!localtime_r(&tt, &tm))
        return 0;
    return int(tm.tm_gmtoff);
}

// The offset of the last day looked up whose offset held all day, with the
// TZ it was read under: most readings share their day with the one before.
struct DayOffset {
    bool valid = false; // off held all of day
    int64_t day = 0;
    int off = 0;
    bool hadTz = false;
    std::string tz;
};
static DayOffset LastDay;

static bool SameZone(const DayOffset& c)
{
    const char* tz = getenv("TZ");
    return c.valid && c.hadTz == (tz != nullptr) && (!tz || c.tz == tz);
}

// The one offset in force through the whole of a wall-clock day, when the
// zone changed none the day before, on it or the day after.
static bool WholeDayOffset(int64_t day, int* off)
{
    int64_t s = day * 86400;
    int b = OffsetAt(s - 86400 - OffsetAt(s - 86400));
    int a = OffsetAt(s + 2 * 86400 - OffsetAt(s + 2 * 86400));
    if (a != b || OffsetAt(s - b) != b || OffsetAt(s + 86399 - b) != b)
        return false;
    *off = b;
    return true;
}

void LocalToUtc(int64_t wall, int64_t* utc, int* offset)
{
    int64_t day = wall >= 0 ? wall / 86400 : -((-wall + 86399) / 86400);
    if (!SameZone(LastDay) || LastDay.day != day) {
        int off = 0;
        LastDay.valid = WholeDayOffset(day, &off);
        LastDay.day = day;
        LastDay.off = off;
        const char* tz = getenv("TZ");
        LastDay.hadTz = tz != nullptr;
        LastDay.tz = tz ? tz : "";
    }
    if (LastDay.valid) {
        *utc = wall - LastDay.off;
        *offset = LastDay.off;
        return;
    }
    // The offsets a day either side bracket any change on this day; a
    // candidate is right when the instant it gives has that offset.
    int before = OffsetAt(wall - 86400 - OffsetAt(wall - 86400));
    int after = OffsetAt(wall + 86400 - OffsetAt(wall + 86400));
    bool okBefore = OffsetAt(wall - before) == before;
    bool okAfter = OffsetAt(wall - after) == after;
    int off;
    if (okBefore && okAfter)
        off = before > after ? before : after; // the earlier instant
    else if (okBefore)
        off = before;
    else if (okAfter)
        off = after;
    else
        off = before; // skipped by the change
    *utc = wall - off;
    *offset = off;
}

ZoneSaved SaveZone()
{
    ZoneSaved s;
    const char* tz = getenv("TZ");
    s.had = tz != nullptr;
    if (tz)
        s.value = tz;
    return s;
}

void RestoreZone(const ZoneSaved& saved)
{
    if (saved.had)
        setenv("TZ", saved.value.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}
