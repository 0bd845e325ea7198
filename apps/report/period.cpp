// The period of the report.
#include "report/period.h"

#include <cstdio>

#include "dump/fields.h"
#include "reading/flag.h"
#include "report/stats.h"

// Settles which days the report covers and moves their records into ReportData. RepDay turns a
// record's date into a day number, so choosing and taking are integer comparisons with both ends
// included. The functions share no state and hand the days on as plain arguments.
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
    // A given until wins over the last reading. With to at day 100 and 30 days wished, from
    // becomes 71, since both ends count.
    if (wish.hasUntil)
        *to = wish.until;
    else if (any)
        *to = last;
    else
        return false;
    *from = wish.hasSince ? wish.since : *to - wish.days + 1;
    return true;
}

void TakePeriod(std::vector<RepRec>* recs, const std::vector<RepMeter>& meters, int64_t from,
                int64_t to, ReportData* data, std::vector<int>* readings)
{
    // Old meter index to new, -1 until a record of the period names the meter, so a meter without
    // one adds nothing to data.
    std::vector<int> newIndex(meters.size(), -1);
    readings->assign(meters.size(), 0);
    for (RepRec& rr : *recs) {
        int64_t day = RepDay(rr);
        if (day < from || day > to)
            continue;
        int m = rr.meter;
        if (newIndex[m] < 0) {
            newIndex[m] = int(data->meters.size());
            data->meters.push_back(meters[m]);
        }
        (*readings)[m] += RepIsReading(rr.rec);
        std::vector<RepRec>& into = rr.rec.flag == FlagNone ? data->recs : data->setAside;
        // The move may empty rr, so its meter and its reading are looked at before.
        into.push_back(std::move(rr));
        into.back().meter = newIndex[m];
    }
}

bool RepPeriodTooLong(int64_t from, int64_t to)
{
    int y, mo, d;
    CivilFromDays(from, &y, &mo, &d);
    // From 2015-01-01, 2024-12-31 still passes and 2025-01-01 is too long.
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
