// What upload sends a site: the history's readings as glytab-history
// export --json writes them, each JSON item with the record and copy it
// comes from, those the site has acknowledged left out.
#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "history/db.h"
#include "history/records.h"
#include "history/sent.h"
#include "companion/day.h"

struct UpItem {
    HistSent from;
    std::string json;   // one object of the array
    std::string ident;  // the reading's and copy's identifier, the same everywhere
    int64_t dateMs = 0; // the instant it goes to Nightscout at
};

struct UpItems {
    std::vector<UpItem> entries, treatments;
    std::vector<std::string>
        errors; // lines the history could not read back, with the meter and why
};

// The copies url has acknowledged, by meter.
using UpMarks = std::map<int64_t, std::set<HistSent>>;
DbResult ReadUpMarks(Db& db, const std::vector<HistMeter>& meters, const std::string& url,
                     UpMarks* marks);

// Which items ForEachUpItem gives: glucose readings as entries, insulin
// and carbohydrates as treatments, glucose readings as "BG Check"
// treatments (each marked as sent on its own).
enum { UpEntries = 1, UpTreatments = 2, UpBgChecks = 4, UpAll = 7 };

// The items of the meters' readings not yet acknowledged by url, within
// days, in time order, each handed to take(item, ctx) as soon as its time
// is settled; take's false stops the walk (then the result is still ok). The seconds that keep
// readings of one minute apart are given over all of a meter's readings before the days are chosen,
// so that a reading keeps its time in Nightscout whatever range an upload takes. errors (may be
// null): the lines left out. marks: those of ReadUpMarks, or null to read them here.
DbResult ForEachUpItem(Db& db, const std::vector<HistMeter>& meters, const std::string& url,
                       const DayRange& days, int which, bool (*take)(UpItem& item, void* ctx),
                       void* ctx, std::vector<std::string>* errors, const UpMarks* marks = nullptr);

// ForEachUpItem of the kinds in which, gathered (BG Checks among the
// treatments).
DbResult GatherUpload(Db& db, const std::vector<HistMeter>& meters, const std::string& url,
                      const DayRange& days, UpItems* out, int which = UpEntries | UpTreatments);

// {"entries":[...],"treatments":[...]} of the items, as export writes it.
std::string UpItemsJson(const UpItems& items);
