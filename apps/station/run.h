// The command line of glytab-station.
#pragma once
#include <cstdio>

#include "station/station.h"

// With the host's children given (the tests' own); out for --help.
int RunStationWith(int argc, char** argv, const StationHost& h, FILE* out, FILE* err);
