// Local time in a time zone of the system's zone database: the zone in use
// (chosen through TZ, as the C library takes it), the UTC offset of a local
// date and time, daylight-saving time included, and TZ put back as it was.
#pragma once
#include <cstdint>
#include <string>

// Makes zone (a zone name such as "Europe/Berlin", a POSIX TZ text, or
// nullptr for TZ, else the system's zone) the one LocalToUtc uses. false,
// with why, when a zone name is not in the zone database: the C library
// would silently take UTC instead.
bool UseZone(const char* zone, std::string* why);

// A local date and time, given as the seconds since 1970-01-01 00:00 of
// the same wall clock, as seconds since 1970 (UTC) and its offset from UTC
// in seconds. A time that occurs
// twice, in the hour the clocks go back, is taken as the first of the two;
// a time that the change skips takes the offset in force before it.
void LocalToUtc(int64_t wall, int64_t* utc, int* offset);

// TZ as it was before a UseZone, to be put back.
struct ZoneSaved {
    bool had = false;
    std::string value;
};
ZoneSaved SaveZone();
void RestoreZone(const ZoneSaved& saved);
