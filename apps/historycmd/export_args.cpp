/*
 * Turns a command's arguments into a HistArgs and holds the process's time zone for as long as a
 * ZoneInUse lives. The reader first takes the arguments one by one, refusing those whose bit is
 * not in takes, and then checks the combinations, so the order of options on the line does not
 * matter to those checks. The first problem found ends the reading with its text in why.
 */
#include "historycmd/export_args.h"
#include "companion/options.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/zone.h"

static bool Bad(std::string* why, const std::string& text)
{
    *why = text;
    return false;
}

// The caller passes a fresh HistArgs: fields not named on the line keep what they held. The texts
// stored point into argv and live only as long as it does. An option with a value given twice
// keeps the later one.
bool ReadHistArgs(int argc, char** argv, int takes, HistArgs* a, std::string* why)
{
    for (int i = 0; i < argc; ++i) {
        const char* s = argv[i];
        bool m;
        const char* v;
        if ((takes & ArgForm) && !strcmp(s, "--csv")) {
            a->csv = true;
        } else if ((takes & ArgForm) && !strcmp(s, "--json")) {
            // OptValue's value and its match flag are separate: the comma makes m decide the
            // branch, so an option that matched without a value still lands here and gets its own
            // message, not "unknown option".
            a->json = true;
        } else if ((takes & ArgForm) && ((v = OptValue(argc, argv, &i, "--xlsx", &m)), m)) {
            if (!v || !*v)
                return Bad(why, "--xlsx needs a file");
            a->xlsx = v;
        } else if ((takes & ArgForm) && ((v = OptValue(argc, argv, &i, "--fhir", &m)), m)) {
            if (!v || !*v)
                return Bad(why, "--fhir needs a file");
            a->fhir = v;
        } else if ((takes & ArgForm) && (((v = OptValue(argc, argv, &i, "--patient", &m)), m) ||
                                         ((v = OptValue(argc, argv, &i, "--born", &m)), m) ||
                                         ((v = OptValue(argc, argv, &i, "--id", &m)), m))) {
            // Cuts "--born=1980-01-31" down to "--born", so both ways of writing the option
            // compare alike below.
            std::string opt(s, strcspn(s, "="));
            if (!v || !*v)
                return Bad(why, opt + " needs a value");
            int64_t day;
            if (opt == "--born" && (strlen(v) != 10 || !ReadDay(v, &day)))
                return Bad(why, "--born needs a date YYYY-MM-DD: " + std::string(v));
            (opt == "--patient" ? a->patient : opt == "--born" ? a->born : a->id) = v;
        } else if ((takes & ArgPerson) && ((v = OptValue(argc, argv, &i, "--person", &m)), m)) {
            if (!v || !*v)
                return Bad(why, "--person needs a name or identifier");
            a->person = v;
        } else if ((takes & ArgClock) && !strcmp(s, "--meter-time")) {
            // Nothing clears this again: --clock-correct on the same line leaves it set.
            a->meterTime = true;
        } else if ((takes & ArgClock) && !strcmp(s, "--clock-correct")) {
            // the true time is the default now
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
            // Seven characters are compared so that "--since=2024-01-01" counts as --since too.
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
    // Exactly one form must be given: none adds up to 0, two to 2, and both are refused.
    if ((takes & ArgForm) &&
        int(a->csv) + int(a->json) + int(a->xlsx != nullptr) + int(a->fhir != nullptr) != 1)
        return Bad(why, "give one of --csv, --json and --xlsx");
    if ((a->xlsx || a->fhir) && a->file)
        return Bad(why, std::string(a->xlsx ? "--xlsx" : "--fhir") +
                            " names its own file: no -o with it");
    if ((a->patient || a->born || a->id) && !a->fhir)
        return Bad(why, "--patient, --born and --id go with --fhir");
    if ((a->patient || a->born || a->id) && a->person)
        return Bad(why, "--person gives the Patient: no --patient, --born or --id with it");
    // A limit not given stays at its extreme, so one limit alone passes; the same day for both is
    // a range of one day.
    if (a->days.since > a->days.until)
        return Bad(why, "--since is after --until");
    return true;
}

ZoneInUse::ZoneInUse() : saved_(SaveZone()) {}

// The zone was saved before Use could change it, so it is put back even when Use failed.
ZoneInUse::~ZoneInUse() { RestoreZone(saved_); }

bool ZoneInUse::Use(const char* zone, std::string* why) { return UseZone(zone, why); }
