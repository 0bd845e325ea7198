// The period of the report.
#include "report/period.h"

#include <cstdio>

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

bool RepPeriodTooLong(int64_t from, int64_t to)
{
    int y, mo, d;
    CivilFromDays(from, &y, &mo, &d);
    return to >= DaysFromCivil(y + 10, mo, d);
}

std::string RepPeriodText(int64_t from, int64_t to)
{
    int y1, mo1, d1, y2, mo2, d2;
    CivilFromDays(from, &y1, &mo1, &d1);
    CivilFromDays(to, &y2, &mo2, &d2);
    char t[64];
    snprintf(t, sizeof t, "%04d-%02d-%02d to %04d-%02d-%02d", y1, mo1, d1, y2, mo2, d2);
    return t;
}
