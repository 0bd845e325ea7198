// Record rows and their companion entries.
#include "graph/recrow.h"
#include "graph/compindex.h"
#include "graph/scale.h"
#include "graph/stats.h"
#include "dump/buffer.h"
#include "dump/dumpline.h"
#include "meter/detect.h"
#include "select/events.h"
#include "select/range.h"
#include "base/settings.h"
#include <cstdio>

// Indexed by insulin type 0-11, and RecordRow checks the range before it indexes. Its row format
// cuts a name after five characters, so a longer one added here would lose its end.
const char* const InsulinNames[12] = {"Reg.", "NPH",   "Lente", "ULen.", "70/30", "50/50",
                                      "Mix",  "Other", "Bolus", "Carb.", "80/20", "60/40"};

// Shared by every row: each FindCompanions call clears and refills these slots, so they must be
// read before the next call.
CompSlot CompCarb[2], CompBolus[2], CompInsulin[2];

static bool Take(CompSlot* slots, double value, int evt)
{
    for (int i = 0; i < 2; i++) {
        if (!slots[i].used) {
            slots[i] = CompSlot{true, value, evt};
            return true;
        }
    }
    return false;
}

// Clears only the used flags, so value and evt of an unused slot may be left from an earlier
// record. The lines come from the companion index when it gives a list, otherwise from a scan of
// the dump.
int FindCompanions(const DumpRec& rec, int strip)
{
    for (int i = 0; i < 2; i++)
        CompCarb[i].used = CompBolus[i].used = CompInsulin[i].used = false;
    int found = 0;
    int n;
    // A non-null list settles the answer even when n is 0; only a null one leads to the scan.
    if (const CompLine* c = CompIndexLines(rec, strip, &n)) {
        // what the scan below meets at this moment, without the scan
        for (int i = 0; i < n && found < 2; i++) {
            NoteProfile(true);
            if (!c[i].whole)
                continue;
            // Whatever is neither bolus nor carb lands in the insulin slots here, while the scan
            // tests for KindInsulin. The two ways agree only as long as the index holds just these
            // three kinds.
            found += Take(c[i].kind == KindBolus  ? CompBolus
                          : c[i].kind == KindCarb ? CompCarb
                                                  : CompInsulin,
                          c[i].value, c[i].evt);
        }
        return found;
    }
    const DumpRec& SavedRecord = rec;
    DumpRec DumpRecord{};
    // The limit of two is over all kinds together: after a carb and a bolus line, an insulin line
    // of the same moment is not reached.
    for (int i = DumpBuffer.FirstRec; i < DumpBuffer.Count && found < 2; i++) {
        bool profile;
        int r = ParseDumpLine(DumpBuffer.Lines[i],
                              {.strip = strip, .match = &SavedRecord, .minutes = CurRange != 0},
                              &DumpRecord, &profile);
        NoteProfile(profile);
        if (r != DlWhole && r != DlDecimal)
            continue;
        CompSlot* slots = DumpRecord.Status == KindBolus     ? CompBolus
                          : DumpRecord.Status == KindCarb    ? CompCarb
                          : DumpRecord.Status == KindInsulin ? CompInsulin
                                                             : nullptr;
        if (slots)
            found += Take(slots, DumpRecord.Value, DumpRecord.Event);
    }
    return found;
}

// A companion's amount as the whole number it is shown as; absurd amounts
// are held to a range the cast can take, as the value column is.
static int WholeAmount(double v)
{
    // Written as a negated test so that NaN, which fails every comparison, also ends here and
    // never reaches the cast, where it would be undefined.
    if (!(v < 1e6))
        return 1000000;
    if (v < -1e6)
        return -1000000;
    return static_cast<int>(v);
}

static void AddEntry(std::string& text, int& entries, const char* entry)
{
    if (entries < 2) {
        text += entry;
        entries++;
    }
}

// Sets *P before the early return, so the caller gets it with or without companions. With
// companions wanted, the row is built to fixed columns: the record up to compStart, the entries,
// then blanks up to L.
std::string RecordRow(const char* line, int SelMaxComp, int* P)
{
    // the walk selected the line: no minutes asked, its row shows its own fields
    DumpRec DumpRecord{};
    bool profile;
    ParseDumpLine(line, {.strip = 1}, &DumpRecord, &profile);
    NoteProfile(profile);
    const DumpRec& d = DumpRecord;
    int status = d.Status;
    *P = status == KindGlucose ? ValueCol(d.Value) : -1;
    char evt[12];
    if (Settings.meter == MeterProfile)
        snprintf(evt, sizeof evt, "%s", EvtNames[d.Event & 15].abbr);
    else if (d.Event >= 1)
        snprintf(evt, sizeof evt, "%x", d.Event);
    else
        snprintf(evt, sizeof evt, " ");
    char mark = status >= 0 && status <= 3 ? CatMark[status] : ' ';
    char buf[128];
    // The precisions cut day, date and time as well as the widths pad them, so the event code
    // starts at column 22 (3+1+8+1+8+1) whatever the fields hold.
    snprintf(buf, sizeof buf, "%-3.3s %-8.8s %-8.8s %s%c%5.1f", d.Day, d.Date, d.Time, evt, mark,
             d.Value);
    std::string text = buf;
    if (SelMaxComp <= 0)
        return text;

    FindCompanions(d, 1);
    const GraphScaleRec& g = GraphScale;
    text.resize(g.compStart, ' '); // the entries begin at compStart
    int entries = 0;
    // Entries appear as carbs, bolus, insulin, whatever their order in the dump. Each takes 11
    // characters while its amount fits in four, so two of them from compStart 30 end at column 52.
    for (const CompSlot& s : CompCarb)
        if (s.used) {
            snprintf(buf, sizeof buf, " %4d Carb.", WholeAmount(s.value));
            AddEntry(text, entries, buf);
        }
    for (const CompSlot& s : CompBolus)
        if (s.used) {
            snprintf(buf, sizeof buf, " %4.1f Bolus", s.value);
            AddEntry(text, entries, buf);
        }
    for (const CompSlot& s : CompInsulin)
        if (s.used) {
            // types 12-15 have no name: their number stands in for it
            char name[8];
            if (s.evt >= 0 && s.evt < 12)
                snprintf(name, sizeof name, "%s", InsulinNames[s.evt]);
            else
                snprintf(name, sizeof name, "%d", s.evt);
            snprintf(buf, sizeof buf, " %4d %-5.5s", WholeAmount(s.value), name);
            AddEntry(text, entries, buf);
        }
    // Pads the row to the first graph column, and cuts it there if the entries ran past.
    text.resize(g.L, ' ');
    return text;
}
