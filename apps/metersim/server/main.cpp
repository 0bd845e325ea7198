// glytab-metersim: the simulated meter on a pty. Reads the command line
// and serves the meter it describes.
#include "engine/metersim.h"
#include "options.h"
#include "serve.h"

int main(int argc, char** argv)
{
    MeterSim m;
    SimInit(m, SimOneTouch);
    ServerOpts o;
    int r = ParseServerOpts(argc, argv, m, o);
    if (r)
        return r == 2 ? 0 : 1;
    return ServeMeter(m, o);
}
