// Local time in a time zone of the system's zone database: the zone in use
// and the UTC offset of a local date and time, daylight-saving time
// included.
#pragma once
#include <cstdint>
#include <string>

// Makes zone (a zone name such as "Europe/Berlin", a POSIX TZ text, or
// nullptr for TZ, else the system's zone) the one LocalToUtc uses. false,
// with why, when a zone name is not in the zone database: the C library
// would silently take UTC instead.
bool UseZone(const char* zone, std::string* why);

// A local date and time (year, 1-12, 1-31, 0-23, 0-59, 0-59) as seconds
// since 1970 (UTC) and its offset from UTC in seconds. A time that occurs
// twice, in the hour the clocks go back, is taken as the first of the two;
// a time that the change skips takes the offset in force before it.
void LocalToUtc(int y, int mo, int d, int h, int mi, int s, int64_t* utc, int* offset);

