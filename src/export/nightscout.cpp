/*
 * Turns readings into Nightscout entries and treatments and gives those of one meter and kind
 * distinct instants within a minute. NsFeed takes readings in order of their minute and holds them
 * in groups by serial and kind; a later minute settles them into ready, and NsFlush settles what
 * remains. The NsDoc functions then wrap finished items into one document: start, entries,
 * NsDocEntriesEnd, treatments, end. NsDoc's any flag tells them whether a comma is due.
 */
#include "export/nightscout.h"

#include <algorithm>
#include <cstdio>

#include "export/fields.h"

int NsKindOf(const Reading& r)
{
    switch (r.kind) {
    case RdGlucose: return NsEntry;
    case RdBolus: return NsCorrection;
    // Types 0 and 8 become corrections, whose dose goes into the insulin field; the other types
    // become notes, with the dose only in the text.
    case RdInsulin: return r.insulinType == 0 || r.insulinType == 8 ? NsCorrection : NsNote;
    case RdCarb: return NsCarbs;
    default: return NsLeftOut;
    }
}

// Meant for treatments: any kind other than a correction or a note, NsEntry included, comes out as
// "Carb Correction".
const char* NsEventType(int kind)
{
    return kind == NsCorrection ? "Correction Bolus" : kind == NsNote ? "Note" : "Carb Correction";
}

std::string NsNotes(const Reading& r)
{
    std::string name = r.kind == RdBolus ? "Bolus" : InsulinText(r.insulinType);
    if (NsKindOf(r) != NsNote)
        return name;
    // A note has no insulin field, so the dose is spelled out here: type 12 with amount 10 gives
    // "type 12 10 U".
    return name + " " + Num("%.10g", r.amount) + " U";
}

static std::string JsonStr(const std::string& s)
{
    std::string o = "\"";
    for (char c : AsciiOnly(s)) {
        if (c == '"' || c == '\\')
            o += '\\';
        o += c;
    }
    return o + "\"";
}

static std::string DeviceName(const Reading& r)
{
    std::string device = MeterName(r.profile);
    if (!r.serial.empty())
        device += " " + r.serial;
    return device;
}

std::string NsBgCheckJson(const Reading& r, const ExportTime& t)
{
    // a reading shown in mmol/L keeps its value as shown: its mg/dL is a
    // range unless a download in mg/dL showed it; Nightscout's API takes
    // the glucose as a string
    bool mmol = r.mmol && !r.mgdlKnown;
    // With value 5.5 and no known mg/dL this is "5.5" in mmol; with mgdlKnown set and mgdl 99 it
    // is "99" in mg/dl.
    std::string glucose = mmol ? Num("%.1f", r.value) : Num("%.0f", r.mgdl);
    return "{\"eventType\":\"BG Check\",\"created_at\":" + JsonStr(IsoTime(t)) + ",\"glucose\":\"" +
           glucose + "\",\"glucoseType\":\"Finger\",\"units\":\"" + (mmol ? "mmol" : "mg/dl") +
           "\",\"enteredBy\":" + JsonStr("glytab-export " + DeviceName(r)) + "}";
}

std::string NsItemJson(const Reading& r, const ExportTime& t)
{
    std::string when = JsonStr(IsoTime(t));
    int kind = NsKindOf(r);
    if (kind == NsEntry) {
        std::string device = DeviceName(r);
        // An mbg entry carries no units and is always written in mg/dL, whatever the meter showed.
        // date is in milliseconds, hence the factor of 1000.
        return "{\"type\":\"mbg\",\"mbg\":" + Num("%.0f", r.mgdl) +
               ",\"date\":" + std::to_string(t.utc * 1000) + ",\"dateString\":" + when +
               ",\"device\":" + JsonStr(device) + "}";
    }
    std::string o =
        std::string("{\"eventType\":\"") + NsEventType(kind) + "\",\"created_at\":" + when;
    if (kind == NsCorrection)
        o += ",\"insulin\":" + Num("%.10g", r.amount);
    if (kind == NsCarbs)
        o += ",\"carbs\":" + Num("%.10g", r.amount);
    if (kind != NsCarbs)
        o += ",\"notes\":" + JsonStr(NsNotes(r));
    return o + ",\"enteredBy\":\"glytab-export\"}";
}

// The group's items given their instants, and taken out of it.
static void Settle(NsGroup* g, std::vector<NsItem>* ready)
{
    // A lone item keeps its own time unless that falls before next, the first instant its group
    // has free; an empty group is left untouched.
    size_t n = g->items.size();
    if (n == 1) {
        NsItem& it = g->items[0];
        if (it.at.utc < g->next)
            it.at = ExportAt(it.at, g->next);
        g->next = it.at.utc + 1;
    } else if (n > 1) {
        // Several items lose their own seconds and are spaced one second apart from the start of
        // the minute. Three items at minute 600, with next no later than that, get 600, 601 and
        // 602, and next becomes 603.
        int64_t first = std::max(g->minute, g->next);
        for (size_t k = 0; k < n; ++k)
            g->items[k].at = ExportAt(g->items[k].at, first + int64_t(k));
        g->next = first + int64_t(n);
    }
    for (NsItem& it : g->items)
        ready->push_back(std::move(it));
    // The group itself stays, with its next, so later readings of the same meter and kind cannot
    // be given an instant already used.
    g->items.clear();
}

// Settles the groups that pass the test, the earliest minute first.
template <class Test>
static void SettleWhere(NsStream* s, Test test, std::vector<NsItem>* ready)
{
    // Pointers into groups are good here because Settle changes a group's contents but adds or
    // removes no group.
    std::vector<NsGroup*> due;
    for (NsGroup& g : s->groups)
        if (!g.items.empty() && test(g))
            due.push_back(&g);
    std::stable_sort(due.begin(), due.end(),
                     [](const NsGroup* a, const NsGroup* b) { return a->minute < b->minute; });
    for (NsGroup* g : due)
        Settle(g, ready);
}

void NsFeed(NsStream* s, const Reading& r, const ExportTime& t, size_t tag,
            std::vector<NsItem>* ready)
{
    int kind = NsKindOf(r);
    int64_t minute = t.utc - t.local.s;
    NsGroup* mine = nullptr;
    for (NsGroup& g : s->groups)
        if (g.kind == kind && g.serial == r.serial)
            mine = &g;
    if (!mine) {
        s->groups.push_back(NsGroup{});
        mine = &s->groups.back();
        mine->serial = r.serial;
        mine->kind = kind;
    }
    // what an earlier minute held is settled; so is this group's own
    // minute when this reading begins another
    NsGroup* own = mine;
    SettleWhere(
        s, [&](const NsGroup& g) { return g.minute < minute || (&g == own && g.minute != minute); },
        ready);
    // Set only after settling, since Settle places the old items by the minute still stored in the
    // group.
    mine->minute = minute;
    int copies = r.times > 0 ? r.times : 1;
    for (int c = 0; c < copies; ++c) {
        NsItem it;
        it.r = r;
        it.copy = c;
        it.kind = kind;
        it.at = t;
        // Taken from the reading's own time; Settle may move at later but leaves day alone.
        it.day = ExportDay(t);
        it.tag = tag;
        mine->items.push_back(std::move(it));
    }
}

// Call once after the last NsFeed, or the readings of the final minute never reach ready.
void NsFlush(NsStream* s, std::vector<NsItem>* ready)
{
    SettleWhere(
        s, [](const NsGroup&) { return true; }, ready);
}

std::string NsDocStart() { return "{\"entries\":["; }

std::string NsDocItem(NsDoc* d, const std::string& item)
{
    std::string o = (d->any ? ",\n" : "\n") + item;
    d->any = true;
    return o;
}

// Clearing any makes the first treatment start without a comma, as the first entry did.
std::string NsDocEntriesEnd(NsDoc* d)
{
    std::string o = d->any ? "\n" : "";
    d->any = false;
    return o + "],\"treatments\":[";
}

std::string NsDocEnd(NsDoc* d)
{
    std::string o = d->any ? "\n" : "";
    d->any = false;
    return o + "]}\n";
}

// counts must have RdCarb + 1 places, one for each kind from 0.
std::string NsLeftText(const int* counts)
{
    std::string left;
    for (int k = 0; k <= RdCarb; ++k)
        if (counts[k])
            left +=
                (left.empty() ? "" : ", ") + std::to_string(counts[k]) + " " + ReadingKindName(k);
    return left;
}

std::string LeftOutText(const int* counts, int setAside)
{
    std::string left = NsLeftText(counts);
    if (setAside)
        left += (left.empty() ? "" : ", ") + std::to_string(setAside) + " set aside";
    return left;
}
