// glytab-report's option values, days and zone names.
#include "report/args.h"

#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "dump/fields.h"

// Reads the values of command line options and checks days and time zone names. RepOptValue moves
// the caller's index when the value is a separate argument, so the caller's loop must go on from
// the changed index. The day and zone checks work on plain text and do not depend on it.
const char* RepOptValue(int argc, char** argv, int* i, const char* name, bool* matched)
{
    size_t n = strlen(name);
    const char* a = argv[*i];
    *matched = false;
    // The name must end here or be followed by '=', so "--to" does not match "--top".
    if (strncmp(a, name, n) != 0 || (a[n] && a[n] != '='))
        return nullptr;
    *matched = true;
    if (a[n] == '=')
        return a + n + 1;
    return *i + 1 < argc ? argv[++*i] : nullptr;
}

bool RepReadDay(const char* t, int64_t* day)
{
    if (strlen(t) != 10 || t[4] != '-' || t[7] != '-')
        return false;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (t[i] < '0' || t[i] > '9')
            return false;
    int y = (t[0] - '0') * 1000 + (t[1] - '0') * 100 + (t[2] - '0') * 10 + (t[3] - '0');
    int mo = (t[5] - '0') * 10 + (t[6] - '0');
    int d = (t[8] - '0') * 10 + (t[9] - '0');
    if (mo < 1 || mo > 12 || d < 1)
        return false;
    int y2, mo2, d2;
    // A day past the month's end, such as 2023-02-30, comes back from the day number as another
    // date and is refused.
    int64_t n = DaysFromCivil(y, mo, d);
    CivilFromDays(n, &y2, &mo2, &d2);
    if (y2 != y || mo2 != mo || d2 != d)
        return false;
    *day = n;
    return true;
}

// A zone name (as opposed to a POSIX rule such as "EST5EDT,M3.2.0,M11.1.0"
// or "UTC0") names a file of the zone database.
static bool ZoneFileExists(const char* name)
{
    std::string path = name;
    if (name[0] != '/') {
        const char* dir = getenv("TZDIR");
        path = std::string(dir && *dir ? dir : "/usr/share/zoneinfo") + "/" + name;
    }
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// One digit, comma or '<' is enough; the rule's syntax is not checked.
static bool LooksLikeRule(const char* z)
{
    for (const char* p = z; *p; ++p)
        if ((*p >= '0' && *p <= '9') || *p == ',' || *p == '<')
            return true;
    return false;
}

bool RepKnownZone(const char* zone, std::string* why)
{
    const char* env = getenv("TZ");
    // The argument wins over TZ, and an empty TZ counts as unset.
    const char* z = zone ? zone : env && *env ? env : nullptr;
    if (!z)
        return true;
    // A leading colon is dropped for the lookup but stays in the message.
    const char* name = z[0] == ':' ? z + 1 : z;
    if (*name && (ZoneFileExists(name) || LooksLikeRule(name)))
        return true;
    *why = std::string("unknown time zone \"") + z + "\"" + (zone ? "" : " in TZ");
    return false;
}
