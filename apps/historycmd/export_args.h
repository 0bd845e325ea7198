// The options export and dump share: a meter, a range of dates, the zone.
#pragma once
#include <cstdio>
#include <string>

#include "companion/day.h"
#include "platform/zone.h"

struct HistArgs {
    bool csv = false, json = false;
    bool meterTime = false; // --meter-time: the meter's own times, not the true ones
    const char* meter = nullptr;
    const char* zone = nullptr;
    const char* file = nullptr; // -o
    const char* xlsx = nullptr; // --xlsx
    const char* fhir = nullptr; // --fhir: a FHIR Bundle's file
    // --patient, --born, --id: the FHIR Bundle's Patient
    const char *patient = nullptr, *born = nullptr, *id = nullptr;
    const char* person = nullptr; // --person: a person's name, identifier or number
    DayRange days;
};

// Which options a command takes besides --meter, --since and --until.
// ArgForm: one of --csv, --json, --xlsx FILE and --fhir FILE (with
// --patient NAME, --born DATE and --id TEXT). ArgClock: --meter-time
// (and --clock-correct, the former name of the default, taken and ignored).
// ArgPerson: --person NAME|ID (the FHIR Patient then comes from it: no
// --patient, --born or --id with it).
enum { ArgForm = 1, ArgZone = 2, ArgClock = 4, ArgOut = 8, ArgPerson = 16 };

// false, with why, for a command line that is not right.
bool ReadHistArgs(int argc, char** argv, int takes, HistArgs* a, std::string* why);

// The zone of --tz (else TZ, else the system's) in use until the object
// goes; TZ as it was restored then.
class ZoneInUse {
  public:
    ZoneInUse();
    ~ZoneInUse();
    ZoneInUse(const ZoneInUse&) = delete;
    ZoneInUse& operator=(const ZoneInUse&) = delete;
    bool Use(const char* zone, std::string* why);

  private:
    ZoneSaved saved_;
};
