// The rule that tells readings of several downloads apart: their groups and
// the counts each group holds.
#include "reading/identity.h"

#include <algorithm>
#include <cmath>
#include <tuple>

// Compares the same six fields as operator==, so two keys the map treats as one are also equal. A
// field added to one comparison has to be added to the other.
bool ReadingKey::operator<(const ReadingKey& o) const
{
    return std::tie(serial, when, kind, event, insulinType, measure) <
           std::tie(o.serial, o.when, o.kind, o.event, o.insulinType, o.measure);
}

bool ReadingKey::operator==(const ReadingKey& o) const
{
    return std::tie(serial, when, kind, event, insulinType, measure) ==
           std::tie(o.serial, o.when, o.kind, o.event, o.insulinType, o.measure);
}

ReadingKey KeyOf(const Reading& r)
{
    ReadingKey k;
    k.serial = r.serial;
    k.when = WallSeconds(r.meter);
    k.kind = r.kind;
    k.event = r.event;
    k.insulinType = r.insulinType;
    // Both units must land on the same tenths: 60 mg/dL gives 33 through MmolTenths, and 3.3
    // mmol/L gives 33 by rounding. Rounding matters because 3.3 * 10 need not be exact in a
    // double.
    if (r.hasValue)
        k.measure = r.mmol ? std::llround(r.value * 10) : MmolTenths(r.value);
    else if (r.hasAmount)
        k.measure = std::llround(r.amount * 10);
    return k;
}

int KnownMgdl(const Reading& r)
{
    return r.hasValue && r.mgdlKnown ? int(std::lround(r.mgdl)) : -1;
}

int HeldGroup::Size() const
{
    int n = mmolOnly;
    for (const Value& v : known)
        n += v.times;
    return n;
}

int GroupChange::Fresh() const
{
    int n = freshMmolOnly;
    for (const Gain& g : gains)
        n += g.fresh;
    return n;
}

GroupChange MergeGroup(HeldGroup* held, const SeenGroup& seen)
{
    // the download's count of each value, ascending
    std::vector<HeldGroup::Value> counts = seen.known;
    // Sorting puts equal values side by side for the merge below, and makes the gains ascend,
    // which decides the values that take mmol-only readings first.
    std::sort(counts.begin(), counts.end(),
              [](const HeldGroup::Value& a, const HeldGroup::Value& b) { return a.mgdl < b.mgdl; });
    std::vector<HeldGroup::Value> merged;
    for (const HeldGroup::Value& v : counts) {
        // Add passes each reading with a count of 1, so three readings of 100 arrive as three
        // entries and become one of 3 here.
        if (!merged.empty() && merged.back().mgdl == v.mgdl)
            merged.back().times += v.times;
        else
            merged.push_back(v);
    }

    // Taken before the known counts change, since the group may not shrink below this size.
    int oldSize = held->Size();
    int sumKnown = 0;
    for (const HeldGroup::Value& v : held->known)
        sumKnown += v.times;
    GroupChange ch;
    for (const HeldGroup::Value& v : merged) {
        auto it =
            std::lower_bound(held->known.begin(), held->known.end(), v.mgdl,
                             [](const HeldGroup::Value& a, int mgdl) { return a.mgdl < mgdl; });
        int had = it != held->known.end() && it->mgdl == v.mgdl ? it->times : 0;
        // Counts combine as a maximum, not a sum: taking the same download again changes nothing.
        if (v.times <= had)
            continue;
        GroupChange::Gain g;
        g.mgdl = v.mgdl;
        g.fresh = v.times - had; // revealed ones are taken from it below
        ch.gains.push_back(g);
        sumKnown += v.times - had;
        // A nonzero had means the iterator points at this very value. Otherwise it is the
        // insertion point that keeps the known values ascending.
        if (had)
            it->times = v.times;
        else
            held->known.insert(it, v);
    }
    // With two mmol-only readings held and a download of one reading of 100, sumKnown is 1 and
    // size stays 2. One reading is revealed, none is fresh, and one mmol-only reading remains.
    int size = std::max({sumKnown, oldSize, seen.count});
    int left = held->mmolOnly;
    for (GroupChange::Gain& g : ch.gains) {
        g.revealed = std::min(g.fresh, left);
        g.fresh -= g.revealed;
        left -= g.revealed;
    }
    // Not negative, because size is at least sumKnown. Whatever exceeds the unrevealed remainder
    // in left is new to the group.
    held->mmolOnly = size - sumKnown;
    ch.freshMmolOnly = held->mmolOnly - left;
    return ch;
}

std::vector<MergeFate> ReadingMerger::Add(const std::vector<Reading>& readings,
                                          const std::vector<int64_t>& refs)
{
    std::vector<MergeFate> fates(readings.size());
    // the download's readings by group, in the order met
    std::map<ReadingKey, std::vector<size_t>> byGroup;
    for (size_t i = 0; i < readings.size(); ++i)
        byGroup[KeyOf(readings[i])].push_back(i);
    for (auto& [key, members] : byGroup) {
        SeenGroup seen;
        seen.count = int(members.size());
        for (size_t i : members) {
            int v = KnownMgdl(readings[i]);
            if (v >= 0)
                seen.known.push_back({v, 1});
        }
        Group& g = groups_[key];
        GroupChange ch = MergeGroup(&g.held, seen);
        // Revealed readings are left out of the total, as they were counted when they came in as
        // mmol-only.
        size_ += ch.Fresh();
        for (const GroupChange::Gain& gain : ch.gains) {
            int reveal = gain.revealed, fresh = gain.fresh;
            for (size_t i : members) {
                if (KnownMgdl(readings[i]) != gain.mgdl)
                    continue;
                // Among members of equal value, the first ones met take the reveals and the next
                // ones are fresh. The rest keep the default fate, MergeHeld.
                if (reveal > 0) {
                    fates[i].what = MergeReveals;
                    if (!g.mmolRefs.empty()) {
                        // The mmol-only reading held longest is replaced first, and its ref is
                        // dropped so that no later reading can replace it again.
                        fates[i].replaces = g.mmolRefs.front();
                        g.mmolRefs.erase(g.mmolRefs.begin());
                    }
                    --reveal;
                } else if (fresh > 0) {
                    fates[i].what = MergeFresh;
                    --fresh;
                }
            }
        }
        int fresh = ch.freshMmolOnly;
        for (size_t i = 0; i < members.size() && fresh > 0; ++i) {
            size_t m = members[i];
            if (KnownMgdl(readings[m]) >= 0)
                continue;
            fates[m].what = MergeFresh;
            // Kept so that a later mg/dL download can name this reading as the one it replaces. A
            // reading without a ref gets 0.
            g.mmolRefs.push_back(m < refs.size() ? refs[m] : 0);
            --fresh;
        }
    }
    return fates;
}
