/*
 * Turns the readings of a dump into flat ExpRec records and hands both over in one ExpDump. Both
 * loaders read into a local DumpReadings; Fill then builds recs from the readings before it moves
 * readings and errors out, so recs[i] stays the record of readings[i].
 */
#include "export/load.h"

#include "export/when.h"

ExpRec ExpRecOf(const Reading& r, int line)
{
    ExpRec e{};
    e.line = line;
    e.kind = r.kind;
    ExportTime t = ExportTimeOf(r, true);
    e.y = t.local.y;
    e.mo = t.local.mo;
    e.d = t.local.d;
    e.h = t.local.h;
    e.mi = t.local.mi;
    e.s = t.local.s;
    e.utc = t.utc;
    e.offset = t.offset;
    e.hasGlucose = r.hasValue;
    e.mgdl = r.hasValue ? r.mgdl : 0;
    e.mmol = r.hasValue ? MmolOf(r) : 0;
    e.insulinType = r.insulinType;
    // One stored amount serves both pairs: 45 on an RdCarb reading becomes grams 45 and units 0.
    e.hasUnits = r.hasAmount && r.kind != RdCarb;
    e.units = e.hasUnits ? r.amount : 0;
    e.hasGrams = r.hasAmount && r.kind == RdCarb;
    e.grams = e.hasGrams ? r.amount : 0;
    e.event = r.event;
    return e;
}

static int Fill(int res, DumpReadings& d, ExpDump* dump)
{
    dump->profile = d.profile;
    dump->serial = d.serial;
    dump->recs.clear();
    // lineNo runs parallel to readings and must be as long.
    for (size_t i = 0; i < d.readings.size(); ++i)
        dump->recs.push_back(ExpRecOf(d.readings[i], d.lineNo[i]));
    dump->readings = std::move(d.readings);
    dump->errors = std::move(d.errors);
    return res;
}

int LoadDump(FILE* in, int order, ExpDump* dump, std::string* why)
{
    DumpReadings d;
    return Fill(ReadDumpFile(in, order, &d, why), d, dump);
}

int LoadDumpLines(const std::vector<std::string>& lines, int order, bool count, ExpDump* dump,
                  std::string* why)
{
    DumpReadings d;
    return Fill(ReadDumpLines(lines, order, count, &d, why), d, dump);
}
