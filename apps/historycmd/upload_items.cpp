/*
 * Finds the readings a Nightscout site is still to get, or those set aside, and hands each to a
 * callback as a finished JSON item. ForEachUpItem loads the marks and the person's records first,
 * then runs the readings through an NsStream and filters what comes out. GatherUpload collects the
 * items into two lists with the callback Keep, and UpItemsJson joins such lists into one document.
 */
#include "historycmd/upload_items.h"

#include <map>
#include <set>
#include <utility>

#include "export/ident.h"
#include "export/nightscout.h"
#include "historycmd/hist_readings.h"
#include "reading/flag.h"

DbResult ReadUpMarks(Db& db, const std::vector<HistMeter>& meters, const std::string& url,
                     UpMarks* marks)
{
    marks->clear();
    for (const HistMeter& m : meters) {
        // The index makes an entry for each meter, also when it has no marks; ForEachUpItem relies
        // on that key to recognise the meters asked for.
        DbResult r = ReadSent(db, url, m.id, &(*marks)[m.id]);
        if (!r.ok())
            return r;
    }
    return {};
}

DbResult PersonRecords(Db& db, const std::vector<HistMeter>& meters, int64_t person,
                       std::set<int64_t>* records)
{
    records->clear();
    ReadingCursor c;
    ReadingQuery q = HistQueryOf(meters.size() == 1 ? &meters[0] : nullptr, DayRange{}, false);
    q.person = person;
    DbResult r = meters.empty() ? DbResult{} : OpenReadings(db, q, &c);
    Reading rd;
    bool got = !meters.empty();
    while (r.ok() && got && (r = NextReading(&c, &rd, &got)).ok() && got)
        records->insert(rd.id);
    return r;
}

DbResult ForEachUpItem(Db& db, const std::vector<HistMeter>& meters, const std::string& url,
                       const DayRange& days, int which, bool (*take)(UpItem& item, void* ctx),
                       void* ctx, std::vector<std::string>* errors, const UpMarks* marks,
                       int64_t person)
{
    // The person's records are a set of their own, checked only after NsFeed, so the stream sees
    // the other people's readings of these meters as well.
    std::set<int64_t> mine;
    if (person) {
        DbResult r = PersonRecords(db, meters, person, &mine);
        if (!r.ok())
            return r;
    }
    UpMarks read;
    // Marks passed in spare this reading of them, but a meter without a key in them is skipped
    // altogether.
    if (!marks) {
        DbResult r = ReadUpMarks(db, meters, url, &read);
        if (!r.ok())
            return r;
        marks = &read;
    }
    const UpMarks& sent = *marks;
    // every meter's readings when all are asked for, else the one's
    ReadingCursor c;
    ReadingQuery q = HistQueryOf(meters.size() == 1 ? &meters[0] : nullptr, DayRange{}, false);
    DbResult r = meters.empty() ? DbResult{} : OpenReadings(db, q, &c);
    if (!r.ok())
        return r;
    if (errors)
        errors->clear();
    NsStream s;
    std::vector<NsItem> ready;
    bool going = true;
    // Works from the items in ready, not from the reading just read, as the stream can hold items
    // back until NsFlush.
    auto hand = [&] {
        for (const NsItem& it : ready) {
            if (!going)
                break;
            bool aside = it.r.flag != FlagNone;
            // One call gives either the readings set aside or the others, not both. Those set
            // aside come whatever their day.
            if ((person && !mine.count(it.r.id)) || aside != bool(which & UpAside) ||
                (!aside && (it.day < days.since || it.day > days.until)))
                continue;
            const std::set<HistSent>& marked = sent.at(it.r.meterId);
            // a glucose reading is an entry, a BG Check or both
            for (int as : {SentEntry, SentBgCheck, SentTreatment}) {
                // Glucose goes with SentEntry and SentBgCheck, anything else with SentTreatment.
                // With UpEntries and UpBgChecks both set, one glucose item is handed over twice,
                // each time with its own mark.
                bool glucose = it.kind == NsEntry;
                if (!going || glucose != (as != SentTreatment) ||
                    (as == SentEntry && !(which & UpEntries)) ||
                    (as == SentBgCheck && !(which & UpBgChecks)))
                    continue;
                UpItem item;
                item.from.record = it.r.id;
                item.from.copy = it.copy;
                item.from.kind = as;
                item.marked = marked.count(item.from);
                // Items already sent are passed over, except those set aside: the callback gets
                // them with marked telling whether the site has them.
                if (item.marked && !aside)
                    continue;
                item.json =
                    as == SentBgCheck ? NsBgCheckJson(it.r, it.at) : NsItemJson(it.r, it.at);
                item.ident = ReadingUuid(it.r, it.copy);
                item.dateMs = it.at.utc * 1000;
                item.day = it.day;
                // A false from the callback ends the two loops here, the reading of the history
                // and the flush.
                going = take(item, ctx);
            }
        }
        ready.clear();
    };
    Reading rd;
    bool got = !meters.empty();
    while (going && got && (r = NextReading(&c, &rd, &got)).ok() && got) {
        if (!sent.count(rd.meterId))
            continue;
        int kind = NsKindOf(rd);
        // A glucose reading is wanted if either of its two forms is. What passes here also has a
        // key in sent, without which sent.at in hand would throw.
        if (kind == NsLeftOut ||
            !(which & (kind == NsEntry ? UpEntries | UpBgChecks : UpTreatments)))
            continue;
        NsFeed(&s, rd, ExportTimeOf(rd, false), 0, &ready);
        hand();
    }
    if (!r.ok())
        return r;
    if (going) {
        NsFlush(&s, &ready);
        hand();
    }
    return {};
}

static bool Keep(UpItem& item, void* ctx)
{
    // BG Checks join the treatments; only SentEntry goes to the entries. The item is moved from
    // and must not be used after the call.
    UpItems* out = static_cast<UpItems*>(ctx);
    (item.from.kind == SentEntry ? out->entries : out->treatments).push_back(std::move(item));
    return true;
}

DbResult GatherUpload(Db& db, const std::vector<HistMeter>& meters, const std::string& url,
                      const DayRange& days, UpItems* out, int which)
{
    *out = UpItems{};
    return ForEachUpItem(db, meters, url, days, which, Keep, out, &out->errors);
}

std::string UpItemsJson(const UpItems& items)
{
    // d is carried through the calls, so their order is fixed: the entries, their end, the
    // treatments, the end of the document.
    NsDoc d;
    std::string o = NsDocStart();
    for (const UpItem& e : items.entries)
        o += NsDocItem(&d, e.json);
    o += NsDocEntriesEnd(&d);
    for (const UpItem& t : items.treatments)
        o += NsDocItem(&d, t.json);
    return o + NsDocEnd(&d);
}
