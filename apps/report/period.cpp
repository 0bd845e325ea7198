// The period of the report.
#include "report/period.h"

#include "dump/fields.h"
#include "report/stats.h"

int64_t RepDay(const RepRec& r) { return DaysFromCivil(r.at.y, r.at.mo, r.at.d); }

bool ChoosePeriod(const RepPeriodWish& wish, const std::vector<RepRec>& recs, int64_t* from,
                  int64_t* to)
{
    bool any = false;
    int64_t last = 0;
    for (const RepRec& rr : recs)
        if (RepIsReading(rr.rec) && (!any || RepDay(rr) > last)) {
            last = RepDay(rr);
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
