// Which readings of several downloads are the same: a reading is who it is
// once parsed (meter, date and time, kind, event, insulin type, value), not
// how the meter printed it. The history and the report's dump files both
// count readings by this rule, so that nothing is lost and nothing doubled.
//
// Readings that agree on all but the exact mg/dL value form one group (the
// value taken as the mmol/L tenths the meter shows for it). Of a group,
// each mg/dL value v is held k_v times, k_v being the most times any one
// download held it; the group holds N = max(sum of k_v, the most readings
// of the group any one download held); the N - sum k_v readings over are
// "mmol-only": a meter showed them in mmol/L only, so their mg/dL is known
// to a range. A later download in mg/dL that shows v turns an mmol-only
// reading into a known one (it reveals it) instead of adding one.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "reading/reading.h"

// The group of a reading: its meter, time and what it is, its glucose as
// mmol/L tenths or its amount in tenths (-1 when it has neither).
struct ReadingKey {
    std::string serial;
    int64_t when = 0; // WallSeconds of the meter's time
    int kind = RdGlucose, event = 0, insulinType = -1;
    int64_t measure = -1;
    bool operator<(const ReadingKey& o) const;
    bool operator==(const ReadingKey& o) const;
};

ReadingKey KeyOf(const Reading& r);
// The reading's mg/dL value when the meter showed it in mg/dL, else -1.
int KnownMgdl(const Reading& r);

// What is held of one group: each mg/dL value known with its count, in
// ascending values, and the count of mmol-only readings.
struct HeldGroup {
    struct Value {
        int mgdl = 0;
        int times = 0;
    };
    std::vector<Value> known;
    int mmolOnly = 0;
    int Size() const;
};

// What one download holds of a group: the count of each mg/dL value (any
// order) and of all its readings (those in mmol/L among them).
struct SeenGroup {
    std::vector<HeldGroup::Value> known;
    int count = 0;
};

// What taking a download changed in a group: per mg/dL value, readings new
// to it (fresh) and mmol-only readings that turned out to be this value
// (revealed); and fresh mmol-only readings.
struct GroupChange {
    struct Gain {
        int mgdl = 0;
        int fresh = 0, revealed = 0;
    };
    std::vector<Gain> gains; // only values that changed, ascending
    int freshMmolOnly = 0;
    int Fresh() const; // readings the group did not hold before
};

// Takes one download's readings of a group into what is held. Revealing
// goes before adding: an mmol-only reading is turned into a known value
// (lowest values first) before a fresh known reading is counted.
GroupChange MergeGroup(HeldGroup* held, const SeenGroup& seen);

// What became of a reading a merger took.
enum { MergeHeld, MergeFresh, MergeReveals };
struct MergeFate {
    int what = MergeHeld;
    int64_t replaces = 0; // MergeReveals: the ref of the mmol-only reading it replaces
};

// The rule over readings kept in memory (a report's dump files): takes one
// download's readings at a time, each with a ref of the caller's, and
// tells which are new, and which stand for a reading held in mmol/L only
// (which the caller then replaces with this one).
class ReadingMerger {
  public:
    std::vector<MergeFate> Add(const std::vector<Reading>& readings,
                               const std::vector<int64_t>& refs);
    int64_t Size() const { return size_; } // readings held
  private:
    struct Group {
        HeldGroup held;
        std::vector<int64_t> mmolRefs; // the refs of the mmol-only readings
    };
    std::map<ReadingKey, Group> groups_;
    int64_t size_ = 0;
};
