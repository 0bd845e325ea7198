/*
 * Reads a command's options in one pass over argv, then checks them against each other. The bits
 * in takes decide which options a command knows; one outside them ends as an unknown option. A
 * ZoneInUse object remembers TZ when it is made, so it must exist before the zone is changed, and
 * it puts TZ back when it goes.
 */
#include "historycmd/export_args.h"
#include "export/options.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "export/zone.h"

static bool Bad(std::string* why, const std::string& text)
{
    *why = text;
    return false;
}

bool ReadHistArgs(int argc, char** argv, int takes, HistArgs* a, std::string* why)
{
    for (int i = 0; i < argc; ++i) {
        const char* s = argv[i];
        bool m;
        // The conditions below test m, not v, so that an option matched without a value still
        // reaches its own message.
        const char* v;
        if ((takes & ArgForm) && !strcmp(s, "--csv")) {
            a->csv = true;
        } else if ((takes & ArgForm) && !strcmp(s, "--json")) {
            a->json = true;
        } else if ((takes & ArgForm) && ((v = OptValue(argc, argv, &i, "--xlsx", &m)), m)) {
            if (!v || !*v)
                return Bad(why, "--xlsx needs a file");
            a->xlsx = v;
        } else if ((takes & ArgClock) && !strcmp(s, "--clock-correct")) {
            a->clockCorrect = true;
        } else if ((v = OptValue(argc, argv, &i, "--meter", &m)), m) {
            if (!v || !*v)
                return Bad(why, "--meter needs a serial number");
            a->meter = v;
        } else if ((takes & ArgZone) && ((v = OptValue(argc, argv, &i, "--tz", &m)), m)) {
            if (!v || !*v)
                return Bad(why, "--tz needs a zone");
            a->zone = v;
        } else if ((takes & ArgOut) && ((v = OptValue(argc, argv, &i, "-o", &m)), m)) {
            if (!v || !*v)
                return Bad(why, "-o needs a file");
            a->file = v;
        } else if (((v = OptValue(argc, argv, &i, "--since", &m)), m) ||
                   ((v = OptValue(argc, argv, &i, "--until", &m)), m)) {
            // s was taken before OptValue could move i, so it still holds the option itself.
            bool since = !strncmp(s, "--since", 7);
            int64_t day;
            if (!v || !ReadDay(v, &day))
                return Bad(why, std::string(since ? "--since" : "--until") +
                                    " needs a date YYYY-MM-DD" + (v ? std::string(": ") + v : ""));
            (since ? a->days.since : a->days.until) = day;
        } else {
            return Bad(why, std::string("unknown option ") + s);
        }
    }
    // The sum refuses none as well as two, while --csv given twice still counts as one.
    if ((takes & ArgForm) && int(a->csv) + int(a->json) + int(a->xlsx != nullptr) != 1)
        return Bad(why, "give one of --csv, --json and --xlsx");
    // A bound not given keeps its extreme default, so one alone passes; equal bounds choose a
    // single day.
    if (a->days.since > a->days.until)
        return Bad(why, "--since is after --until");
    return true;
}

ZoneInUse::ZoneInUse()
{
    const char* tz = getenv("TZ");
    // Tells an unset TZ from an empty one, which the destructor must restore differently.
    had_ = tz != nullptr;
    if (tz)
        old_ = tz;
}

ZoneInUse::~ZoneInUse()
{
    if (had_)
        setenv("TZ", old_.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

bool ZoneInUse::Use(const char* zone, std::string* why) { return UseZone(zone, why); }
