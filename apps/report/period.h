// The report's period: the days given, else the days ending at the last
// reading.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "report/report.h"

struct RepPeriodWish {
    bool hasSince = false, hasUntil = false;
    int64_t since = 0, until = 0; // days since 1970-01-01, both included
    int days = 30;                // without --since: the days up to until
};

// The first and last day of the period for the records recs (in any
// order). false when it has no end: no --until and no reading.
bool ChoosePeriod(const RepPeriodWish& wish, const std::vector<RepRec>& recs, int64_t* from,
                  int64_t* to);

// The records of recs on the days from to to (both included) moved into
// data, the one door by which records enter the figures: those that count
// into data->recs, those the history set aside (Reading::flag) into
// data->setAside, the meters that gave either into data->meters (recs'
// meter indices are into meters). readings, by meters' index: each
// meter's glucose readings there, set aside or not.
void TakePeriod(std::vector<RepRec>* recs, const std::vector<RepMeter>& meters, int64_t from,
                int64_t to, ReportData* data, std::vector<int>* readings);

// A record's date in the report as a day number.
int64_t RepDay(const RepRec& r);

// Whether the days from to to make more than ten years: to falls on or
// after the day ten years on from from (a 29 February's is 1 March).
bool RepPeriodTooLong(int64_t from, int64_t to);
// "YYYY-MM-DD to YYYY-MM-DD".
std::string RepPeriodText(int64_t from, int64_t to);
