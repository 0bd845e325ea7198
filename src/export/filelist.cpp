/*
 * Builds the whole CSV or JSON text of a list of readings in memory. The CSV is one pass in list
 * order. The JSON sorts the readings oldest first, passes them through an NsStream to get their
 * instants, then sorts the items back into list order by tag and writes them out.
 */
#include "export/filelist.h"

#include <algorithm>

#include "export/csv.h"
#include "export/nightscout.h"

std::string CsvOfReadings(const std::vector<Reading>& readings)
{
    std::string out = CsvHeader(0);
    for (const Reading& r : readings)
        CsvRow(r, ExportTimeOf(r, true), 0, &out);
    return out;
}

std::string JsonOfReadings(const std::vector<Reading>& readings, std::string* left)
{
    std::vector<ExportTime> at;
    std::vector<size_t> order;
    int leftOut[RdCarb + 1] = {};
    for (size_t i = 0; i < readings.size(); ++i) {
        at.push_back(ExportTimeOf(readings[i], true));
        if (NsKindOf(readings[i]) == NsLeftOut)
            ++leftOut[readings[i].kind];
        else
            order.push_back(i);
    }
    // time order by the minute; within one the file's last (the oldest) first
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        // Taking off the local seconds gives the start of the minute. With indexes 4 and 5 in one
        // minute, 5 goes first.
        int64_t ma = at[a].utc - at[a].local.s, mb = at[b].utc - at[b].local.s;
        return ma != mb ? ma < mb : a > b;
    });
    NsStream s;
    std::vector<NsItem> items;
    for (size_t i : order)
        NsFeed(&s, readings[i], at[i], i, &items);
    // The last minute's items are still held in the stream until this call.
    NsFlush(&s, &items);
    // Stable, because copies of one reading share a tag and must keep their order.
    std::stable_sort(items.begin(), items.end(),
                     [](const NsItem& a, const NsItem& b) { return a.tag < b.tag; });
    NsDoc d;
    std::string out = NsDocStart();
    for (const NsItem& it : items)
        if (it.kind == NsEntry)
            out += NsDocItem(&d, NsItemJson(it.r, it.at));
    out += NsDocEntriesEnd(&d);
    // each glucose reading again as a BG Check, as glytab-history's export
    for (const NsItem& it : items)
        out += NsDocItem(&d,
                         it.kind == NsEntry ? NsBgCheckJson(it.r, it.at) : NsItemJson(it.r, it.at));
    out += NsDocEnd(&d);
    *left = NsLeftText(leftOut);
    return out;
}
