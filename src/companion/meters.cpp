/*
 * Fills the caller's emptied list with either all meters or the single one found by its serial.
 */
#include "companion/meters.h"

DbResult PickMeters(Db& db, const char* serial, std::vector<HistMeter>* meters, bool* found)
{
    meters->clear();
    *found = true;
    if (!serial)
        return ReadMeters(db, meters);
    HistMeter m;
    DbResult r = FindMeter(db, serial, &m, found);
    if (r.ok() && *found)
        meters->push_back(m);
    return r;
}
