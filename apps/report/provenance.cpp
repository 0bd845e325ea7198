// The provenance section's figures, from the history or from the files.
#include "report/provenance.h"

#include <cstdlib>

#include "companion/infile.h"
#include "dump/dumpline.h"
#include "export/dumpfile.h"
#include "history/open.h"
#include "history/provenance.h"
#include "history/sha256.h"
#include "history/why.h"
#include "report/stats.h"

// Gathers where the readings came from into data->provenance, either from the history's stored
// origins or by reading the dump files again. ProvenanceOfHistory needs the meters and records of
// data in place, as it filters by the first and counts typed-in readings in the second;
// ProvenanceOfFiles builds each entry with OriginOfDump. LargestDrift and RepOffsetText then work
// on the offsets, which only the history route sets.
static int64_t HeaderCount(const std::string& header)
{
    DumpHdrRec h{};
    return ReadDumpHdr(header.c_str(), &h) ? int64_t(h.Expected) : -1;
}

// Readings of the period that no download or import brought: the history
// keeps none such, a file's have no download at all.
static int64_t TypedIn(const ReportData& data, bool fromFiles)
{
    int64_t n = 0;
    // Adds 1 for each reading whose download number is 0; records set aside are not in recs and so
    // do not count.
    if (!fromFiles)
        for (const RepRec& rr : data.recs)
            n += RepIsReading(rr.rec) && rr.rec.download == 0;
    return n;
}

bool ProvenanceOfHistory(const std::string& path, ReportData* data, std::string* why)
{
    RepProvenance& p = data->provenance;
    // Cleared first, so a failure below leaves known false and no origins of an earlier call.
    p = RepProvenance{};
    Db db;
    DbResult r = OpenHistory(db, path);
    std::vector<HistOrigin> rows;
    if (r.ok())
        r = ListOrigins(db, data->meters.size() == 1 ? data->meters[0].serial : "", &rows);
    if (!r.ok()) {
        *why = HistoryWhy(r);
        return false;
    }
    for (const HistOrigin& h : rows) {
        bool ours = false;
        // Matched against the report's own meters whatever ListOrigins returned, so with several
        // meters the others in the history drop out.
        for (const RepMeter& m : data->meters)
            ours = ours || m.serial == h.serial;
        if (!ours)
            continue;
        RepOrigin o;
        o.when = h.pcTime;
        o.serial = h.serial;
        o.profile = h.model == "profile";
        o.fromFile = h.fromFile;
        o.file = h.fileName;
        o.sha256 = h.sha256;
        o.records = h.records;
        o.meterCount = HeaderCount(h.header);
        o.verified = h.verified;
        o.headerOk = h.headerOk;
        o.hasClock = h.hasClock;
        o.offset = h.clockOffset;
        p.origins.push_back(o);
    }
    p.known = true;
    p.typedIn = TypedIn(*data, false);
    return true;
}

RepOrigin OriginOfDump(const std::string& name, const std::string& bytes, int order)
{
    RepOrigin o;
    o.fromFile = true;
    o.file = name;
    Sha256 s;
    Sha256Start(&s);
    // The digest covers the bytes as read, before they are split into lines, and is set even when
    // the dump cannot be parsed.
    Sha256Add(&s, bytes.data(), bytes.size());
    o.sha256 = Sha256Hex(&s);
    std::vector<std::string> lines = InputLines(bytes);
    DumpReadings dump;
    std::string why;
    // An unreadable dump is still an origin: it keeps name and digest, with no records and a
    // meterCount of -1.
    if (ReadDumpLines(lines, order, true, &dump, &why) == LoadFailed)
        return o;
    o.serial = dump.serial;
    o.profile = dump.profile;
    o.meterCount = HeaderCount(dump.header);
    char letter = dump.profile ? 'I' : 'P';
    char detail[64] = "";
    o.headerOk = CheckLineSum(dump.header.c_str(), int(dump.header.size()), 0, letter, detail) == 0;
    // the record lines: every line after the header that is not blank
    size_t k = 0;
    // Lines before the header are passed over. If no line equals it, k ends past the last line and
    // no records are counted.
    while (k < lines.size() && lines[k] != dump.header)
        ++k;
    for (++k; k < lines.size(); ++k) {
        const std::string& l = lines[k];
        // A line of only blanks or a DOS end-of-file mark (0x1a) is no record.
        if (l.find_first_not_of(" \t\r\x1a") == std::string::npos)
            continue;
        ++o.records;
        o.verified += CheckLineSum(l.c_str(), int(l.size()), 1, letter, detail) == 0;
    }
    return o;
}

void ProvenanceOfFiles(const std::vector<const char*>& files, const char* meter, int order,
                       ReportData* data)
{
    RepProvenance& p = data->provenance;
    p = RepProvenance{};
    p.fromFiles = true;
    for (const char* f : files) {
        std::string bytes, why;
        RepOrigin o;
        // Standard input is caught before any read is tried; like a file that cannot be read, it
        // gets a bare entry.
        if (std::string(f) == "-" || !ReadInputFile(f, InputMax, &bytes, &why)) {
            o.fromFile = true;
            o.file = f;
            o.meterCount = -1;
        } else {
            o = OriginOfDump(f, bytes, order);
        }
        // An origin without a serial stays, as it cannot be shown to be another meter's.
        if (meter && !o.serial.empty() && o.serial != meter)
            continue;
        p.origins.push_back(o);
    }
    p.known = true;
}

bool LargestDrift(const RepProvenance& p, int64_t* offset)
{
    bool any = false;
    // Compared by size but stored with its sign: of +30 and -45 it gives -45. On a tie the first
    // stays, and offset is untouched when no clock was read.
    for (const RepOrigin& o : p.origins)
        if (o.hasClock && (!any || llabs(o.offset) > llabs(*offset))) {
            *offset = o.offset;
            any = true;
        }
    return any;
}

std::string RepOffsetText(int64_t s)
{
    if (s == 0)
        return "0 s";
    std::string sign = s < 0 ? "-" : "+";
    // The sign is set apart so that the divisions work on a positive number: 3725 gives 1 h, 3725
    // / 60 % 60 = 2 min and 5 s.
    int64_t a = llabs(s);
    char t[64];
    if (a >= 3600)
        snprintf(t, sizeof t, "%lld h %02lld min %02lld s", (long long)(a / 3600),
                 (long long)(a / 60 % 60), (long long)(a % 60));
    else if (a >= 60)
        snprintf(t, sizeof t, "%lld min %02lld s", (long long)(a / 60), (long long)(a % 60));
    else
        snprintf(t, sizeof t, "%lld s", (long long)a);
    return sign + t;
}
