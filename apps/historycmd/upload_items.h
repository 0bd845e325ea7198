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
    std::string json;    // one object of the array
    std::string ident;   // the reading's and copy's identifier, the same everywhere
    int64_t dateMs = 0;  // the instant it goes to Nightscout at
    int64_t day = 0;     // the local day of the reading's own time
    bool marked = false; // url holds it (handed only with UpAside)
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
// UpAside: instead, only the items of readings set aside (flagged), of
// every day, marked or not, so that those a site holds can be withdrawn;
// without it they are never handed. They keep their place in the seconds
// and the copies' numbering either way, so that no other reading's time or
// identifier moves when one is set aside.
enum { UpEntries = 1, UpTreatments = 2, UpBgChecks = 4, UpAll = 7, UpAside = 8 };

// The items of the meters' readings not yet acknowledged by url, within
// days, in time order, each handed to take(item, ctx) as soon as its time
// is settled; take's false stops the walk (then the result is still ok). The seconds that keep
// readings of one minute apart are given over all of a meter's readings before the days are chosen,
// so that a reading keeps its time in Nightscout whatever range an upload takes. errors (may be
// null): the lines left out. marks: those of ReadUpMarks, or null to read them here. person
// (people.id, 0 for all): only that person's readings are handed, their times and identifiers
// still those of the whole history's walk.
DbResult ForEachUpItem(Db& db, const std::vector<HistMeter>& meters, const std::string& url,
                       const DayRange& days, int which, bool (*take)(UpItem& item, void* ctx),
                       void* ctx, std::vector<std::string>* errors, const UpMarks* marks = nullptr,
                       int64_t person = 0);

// The records of the person's readings among the meters' (person as
// ReadingQuery's), for a walk over every reading that hands only those.
DbResult PersonRecords(Db& db, const std::vector<HistMeter>& meters, int64_t person,
                       std::set<int64_t>* records);

// ForEachUpItem of the kinds in which, gathered (BG Checks among the
// treatments).
DbResult GatherUpload(Db& db, const std::vector<HistMeter>& meters, const std::string& url,
                      const DayRange& days, UpItems* out, int which = UpEntries | UpTreatments);

// {"entries":[...],"treatments":[...]} of the items, as export writes it.
std::string UpItemsJson(const UpItems& items);
