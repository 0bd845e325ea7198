// The pieces of glytab-report's command line: an option's value given
// either way, a day, a time zone's name.
#pragma once
#include <cstdint>
#include <string>

// The value of "--name value" or "--name=value" at argv[*i] (*i moves past
// a separate value); *matched tells whether argv[*i] is the option at all.
// nullptr when it is but its value is missing.
const char* RepOptValue(int argc, char** argv, int* i, const char* name, bool* matched);

// A day YYYY-MM-DD of the calendar as a day number (DaysFromCivil).
bool RepReadDay(const char* text, int64_t* day);

// Whether zone (or, for nullptr, TZ when set) is a zone the C library
// knows: a file of the zone database or a POSIX rule. false, with why,
// when not: the C library would silently take UTC instead.
bool RepKnownZone(const char* zone, std::string* why);
