// Nightscout's kinds and keys of the export's records.
#include "export/nightscout.h"

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <map>
#include <utility>

int NsKindOf(const ExpRec& r)
{
    switch (r.kind) {
    case ExpGlucose: return NsEntry;
    case ExpBolus: return NsCorrection;
    case ExpInsulin: return r.insulinType == 0 || r.insulinType == 8 ? NsCorrection : NsNote;
    case ExpCarb: return NsCarbs;
    default: return NsLeftOut;
    }
}

const char* NsEventType(int kind)
{
    return kind == NsCorrection ? "Correction Bolus" : kind == NsNote ? "Note" : "Carb Correction";
}

std::string NsNotes(const ExpRec& r)
{
    std::string name = r.kind == ExpBolus ? "Bolus" : InsulinText(r.insulinType);
    if (NsKindOf(r) != NsNote)
        return name;
    char units[32];
    snprintf(units, sizeof units, " %.10g U", r.units);
    return name + units;
}

// Moves a record to another instant, its UTC offset kept.
static void SetInstant(ExpRec* r, int64_t utc)
{
    r->utc = utc;
    time_t local = time_t(utc + r->offset);
    struct tm tm;
    gmtime_r(&local, &tm);
    r->y = tm.tm_year + 1900;
    r->mo = tm.tm_mon + 1;
    r->d = tm.tm_mday;
    r->h = tm.tm_hour;
    r->mi = tm.tm_min;
    r->s = tm.tm_sec;
}

std::vector<ExpRec> NsTimes(const ExpDump& dump)
{
    std::vector<ExpRec> recs = dump.recs;
    // The records of each kind and minute (the instant the minute begins),
    // in file order; the map runs through each kind's minutes in time order.
    std::map<std::pair<int, int64_t>, std::vector<size_t>> groups;
    for (size_t i = 0; i < recs.size(); ++i)
        if (int kind = NsKindOf(recs[i]))
            groups[{kind, recs[i].utc - recs[i].s}].push_back(i);
    int kind = NsLeftOut;
    int64_t next = 0; // the first instant of the kind still free
    for (const auto& [key, members] : groups) {
        if (key.first != kind) {
            kind = key.first;
            next = INT64_MIN;
        }
        size_t n = members.size();
        if (n == 1) {
            ExpRec& r = recs[members[0]];
            if (r.utc < next)
                SetInstant(&r, next);
            next = r.utc + 1;
            continue;
        }
        // More than 60 in a minute run on into the next.
        int64_t first = key.second > next ? key.second : next;
        for (size_t k = 0; k < n; ++k)
            SetInstant(&recs[members[n - 1 - k]], first + int64_t(k));
        next = first + int64_t(n);
    }
    return recs;
}
