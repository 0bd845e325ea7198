// The period of the report.
#include "report/period.h"

#include "dump/fields.h"
#include "report/stats.h"

int64_t RepDay(const ExpRec& r) { return DaysFromCivil(r.y, r.mo, r.d); }

bool ChoosePeriod(const RepPeriodWish& wish, const std::vector<RepRec>& recs, int64_t* from,
                  int64_t* to)
{
    bool any = false;
    int64_t last = 0;
    for (const RepRec& rr : recs)
        if (RepIsReading(rr.rec) && (!any || RepDay(rr.rec) > last)) {
            last = RepDay(rr.rec);
            any = true;
        }
    if (wish.hasUntil)
        *to = wish.until;
    else if (any)
        *to = last;
    else
        return false;
    *from = wish.hasSince ? wish.since : *to - wish.days + 1;
    return true;
}

void RepCivil(int64_t z, int* y, int* mo, int* d)
{
    z += 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    *d = int(doy - (153 * mp + 2) / 5 + 1);
    *mo = int(mp < 10 ? mp + 3 : mp - 9);
    *y = int(yoe + era * 400 + (*mo <= 2));
}
