// The companion index: one parse of the buffer per way of reading the time.
#include "graph/compindex.h"
#include "dump/buffer.h"
#include "dump/dumpline.h"
#include "base/convert.h"
#include "select/range.h"
#include <string>
#include <unordered_map>
#include <vector>

namespace {

struct Index {
    bool built = false;
    int16_t count = 0, firstRec = 0; // the buffer it was built from
    std::unordered_map<std::string, std::vector<CompLine>> at;
};

bool Open = false;
Index Indexes[2]; // [strip]

// The day compares without regard to case, the date and time exactly.
std::string Key(const DumpRec& r)
{
    std::string k;
    for (const char* p = r.Day; *p; p++)
        k += static_cast<char>(AsciiLower(*p & 0xff));
    k += '\n';
    k += r.Date;
    k += '\n';
    k += r.Time;
    return k;
}

void Build(Index& ix, int strip)
{
    ix.at.clear();
    DumpRec d{};
    for (int i = DumpBuffer.FirstRec; i < DumpBuffer.Count; i++) {
        d.Kind = -1;
        int r = ParseDumpLine(DumpBuffer.Lines[i], {.strip = strip, .minutes = CurRange != 0}, &d);
        if (d.Kind != KindBolus && d.Kind != KindCarb && d.Kind != KindInsulin)
            continue; // not an entry line, or it failed before its reading
        bool whole = (r == DlWhole || r == DlDecimal) && d.Status == d.Kind;
        ix.at[Key(d)].push_back(CompLine{d.Kind, whole, d.Event, d.Value});
    }
    ix.count = DumpBuffer.Count;
    ix.firstRec = DumpBuffer.FirstRec;
    ix.built = true;
}

} // namespace

void CompIndexOpen()
{
    Open = true;
    for (Index& ix : Indexes)
        ix = Index();
}

void CompIndexClose()
{
    Open = false;
    for (Index& ix : Indexes)
        ix = Index();
}

const CompLine* CompIndexLines(const DumpRec& rec, int strip, int* count)
{
    *count = 0;
    if (!Open)
        return nullptr;
    Index& ix = Indexes[strip ? 1 : 0];
    std::string key = Key(rec);
    if (!ix.built || ix.count != DumpBuffer.Count || ix.firstRec != DumpBuffer.FirstRec)
        Build(ix, strip);
    auto it = ix.at.find(key);
    static const CompLine none{};
    if (it == ix.at.end())
        return &none;
    *count = static_cast<int>(it->second.size());
    return it->second.data();
}
