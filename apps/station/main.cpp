// glytab-station: the meter plugged in is downloaded, archived, reported
// and uploaded, as the station's configuration says.
#include <cstdio>

#include "station/run.h"

int main(int argc, char** argv)
{
    return RunStationWith(argc, argv, RealStationHost(), stdout, stderr);
}
