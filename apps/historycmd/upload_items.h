// What upload sends a site: the history's records as glytab-history
// export --json writes them, each JSON item with the record and copy it
// comes from, those the site has acknowledged left out.
#pragma once
#include <string>
#include <vector>

#include "history/db.h"
#include "history/records.h"
#include "history/sent.h"
#include "historycmd/export_gather.h"

struct UpItem {
    HistSent from;
    std::string json; // one object of the array
};

struct UpItems {
    std::vector<UpItem> entries, treatments;
    std::vector<std::string> errors; // lines the loader left out, with the meter and why
};

// The meters' records not yet acknowledged by url, within days. The
// seconds that keep records of one minute apart are given over all of a
// meter's records before the days are chosen, so that a record keeps its
// time in Nightscout whatever range an upload takes.
DbResult GatherUpload(Db& db, const std::vector<HistMeter>& meters, const std::string& url,
                      const DayRange& days, UpItems* out);

// {"entries":[...],"treatments":[...]} of the items, as export writes it.
std::string UpItemsJson(const UpItems& items);
