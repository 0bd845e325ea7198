#include "historycmd/upload_items.h"

#include <map>
#include <set>
#include <utility>

#include "dump/fields.h"
#include "export/nightscout.h"
#include "export/write.h"

// The item of one record at the time NsTimes gave it: JsonAdd of a dump
// of that record alone keeps its time.
static std::string ItemOf(const ExpDump& dump, const ExpRec& rec, bool entry)
{
    ExpDump one;
    one.profile = dump.profile;
    one.serial = dump.serial;
    one.recs.push_back(rec);
    JsonParts parts;
    JsonAdd(one, &parts);
    std::string& item = entry ? parts.entries : parts.treatments;
    return item.substr(item.find('\n') + 1);
}

DbResult GatherUpload(Db& db, const std::vector<HistMeter>& meters, const std::string& url,
                      const DayRange& days, UpItems* out)
{
    *out = UpItems{};
    for (const HistMeter& m : meters) {
        HistMeterDump md;
        std::set<std::pair<int64_t, int>> sent;
        DbResult r = GatherMeter(db, m, false, &md);
        if (r.ok())
            r = ReadSent(db, url, m.id, &sent);
        if (!r.ok())
            return r;
        for (const std::string& e : md.errors)
            out->errors.push_back("meter " + m.serial + ": " + e);
        std::vector<ExpRec> timed = NsTimes(md.dump);
        // A record's copies come together, newest first: the oldest is copy
        // 0, so that one more copy in a later download is the next number
        // and gets the next second, those sent keeping theirs.
        std::map<int, int> copies; // copies met so far of each stored record
        for (size_t i = 0; i < timed.size(); ++i) {
            const HistRecord& stored = md.stored[size_t(md.from[i])];
            int copy = stored.times - 1 - copies[md.from[i]]++;
            const ExpRec& orig = md.dump.recs[i];
            int64_t day = DaysFromCivil(orig.y, orig.mo, orig.d);
            int kind = NsKindOf(timed[i]);
            if (kind == NsLeftOut || day < days.since || day > days.until)
                continue;
            UpItem item;
            item.from.record = stored.id;
            item.from.copy = copy;
            item.from.entry = kind == NsEntry;
            if (sent.count({item.from.record, copy}))
                continue;
            item.json = ItemOf(md.dump, timed[i], item.from.entry);
            (item.from.entry ? out->entries : out->treatments).push_back(std::move(item));
        }
    }
    return {};
}

std::string UpItemsJson(const UpItems& items)
{
    JsonParts parts;
    for (const UpItem& e : items.entries)
        parts.entries += (parts.entries.empty() ? "\n" : ",\n") + e.json;
    for (const UpItem& t : items.treatments)
        parts.treatments += (parts.treatments.empty() ? "\n" : ",\n") + t.json;
    std::string left;
    return JsonDoc(parts, &left);
}
