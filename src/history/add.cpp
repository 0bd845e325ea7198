/*
 * Stores one download in two stages. AddDownload first parses the header and every record line in
 * memory, so a bad line ends the work before the database is touched. Then, inside one
 * transaction, AddInTxn finds or creates the meter, inserts the download row, hands the readings
 * to ReadingStore and writes back how many were new. Each step runs only if the one before it
 * succeeded, and the counts reach the caller only after the commit.
 */
#include "history/add.h"

#include "dump/dumpline.h"
#include "dump/fields.h"
#include "history/store.h"

#include <cstring>
#include <optional>
#include <sqlite3.h>

static std::string Trimmed(const char* s)
{
    std::string t(s);
    while (!t.empty() && t.back() == ' ')
        t.pop_back();
    size_t b = t.find_first_not_of(' ');
    return b == std::string::npos ? "" : t.substr(b);
}

// Takes carriage returns, line feeds and blanks off the end in any mix; leading blanks stay.
static std::string LineText(const std::string& line)
{
    size_t end = line.size();
    while (end > 0 && (line[end - 1] == '\r' || line[end - 1] == '\n' || line[end - 1] == ' '))
        --end;
    return line.substr(0, end);
}

// Cuts at the last blank left after the line end is gone, so "A B 0C1F" gives "A B". A line
// without a blank is returned whole.
std::string RecordKey(const std::string& line)
{
    std::string t = LineText(line);
    size_t sp = t.rfind(' ');
    return sp == std::string::npos ? t : t.substr(0, sp);
}

static DbResult Fail(const std::string& why) { return {SQLITE_ERROR, why}; }

// Runs a statement that gives no rows, then readies it for the next run.
static DbResult Run(Stmt& st)
{
    DbResult r = st.Step();
    st.Reset();
    return r;
}

// Inserts and then selects, because a known serial makes the insert do nothing and the last row id
// would then not be this meter's. A known meter keeps the model, units and formats it was first
// stored with.
static DbResult MeterId(Db& db, const DumpHdrRec& h, bool profile, int64_t* id)
{
    Stmt ins, sel;
    DbResult r = ins.Prepare(db, "INSERT INTO meters(serial, model, units, date_fmt, time_fmt)"
                                 " VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT(serial) DO NOTHING");
    std::string serial = Trimmed(h.SerialNo);
    if (r.ok())
        r = ins.Bind(1, serial);
    if (r.ok())
        r = ins.Bind(2, std::string(profile ? "profile" : "onetouch"));
    if (r.ok())
        r = ins.Bind(3, std::string(h.Units));
    if (r.ok())
        r = ins.Bind(4, std::string(h.DateFmt));
    if (r.ok())
        r = ins.Bind(5, std::string(h.TimeFmt));
    if (r.ok())
        r = Run(ins);
    if (r.ok())
        r = sel.Prepare(db, "SELECT id FROM meters WHERE serial = ?1");
    if (r.ok())
        r = sel.Bind(1, serial);
    if (r.ok())
        r = sel.Step();
    if (r.ok() && r.code != SQLITE_ROW)
        r = Fail("the meter was not stored");
    if (r.ok())
        *id = sel.Int(0);
    return r;
}

// Needs the caller's open transaction: the download row goes in with new_count 0 and gets its real
// count only at the end, so a failure between must not be committed.
static DbResult AddInTxn(Db& db, const HistDownload& d, const DumpHdrRec& h,
                         const std::vector<StoreLine>& lines, HistAdded* out)
{
    int64_t meter = 0;
    DbResult r = MeterId(db, h, d.profile, &meter);
    if (!r.ok())
        return r;

    Stmt dl;
    r = dl.Prepare(db, "INSERT INTO downloads(meter_id, pc_time, source, file_name, sha256, header,"
                       " record_count, new_count, meter_clock, clock_offset)"
                       " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 0, ?8, ?9)");
    if (r.ok())
        r = dl.Bind(1, meter);
    if (r.ok())
        r = dl.Bind(2, d.pcTime);
    if (r.ok())
        r = dl.Bind(3, std::string(d.source == HistFromFile ? "file" : "download"));
    if (r.ok())
        r = d.source == HistFromFile ? dl.Bind(4, d.fileName) : dl.BindNull(4);
    if (r.ok())
        r = d.sha256.empty() ? dl.BindNull(5) : dl.Bind(5, d.sha256);
    if (r.ok())
        r = dl.Bind(6, StoredLine(d.header));
    if (r.ok())
        r = dl.Bind(7, int64_t(d.lines.size()));
    if (r.ok())
        r = d.hasClock ? dl.Bind(8, d.meterClock) : dl.BindNull(8);
    if (r.ok())
        r = d.hasClock ? dl.Bind(9, d.clockOffset) : dl.BindNull(9);
    if (r.ok())
        r = Run(dl);
    if (!r.ok())
        return r;
    // Read right after the download's insert, before the store can add rows of its own and change
    // the last row id.
    int64_t download = db.LastRowId();

    ReadingStore store;
    int fresh = 0;
    r = store.Prepare(db);
    if (r.ok())
        r = store.Add(meter, download,
                      d.hasClock ? std::optional<int64_t>(TrueOffset(d.clockOffset)) : std::nullopt,
                      lines, &fresh, nullptr);
    if (!r.ok())
        return r;

    Stmt upd;
    r = upd.Prepare(db, "UPDATE downloads SET new_count = ?1 WHERE id = ?2");
    if (r.ok())
        r = upd.Bind(1, int64_t(fresh));
    if (r.ok())
        r = upd.Bind(2, download);
    if (r.ok())
        r = Run(upd);
    if (r.ok()) {
        out->count = int(d.lines.size());
        out->fresh = fresh;
    }
    return r;
}

HistAdded AddDownload(Db& db, const HistDownload& d)
{
    HistAdded out;
    DumpHdrRec h{};
    std::string hdr = StoredLine(d.header);
    if (!ReadDumpHdr(hdr.c_str(), &h)) {
        out.result = Fail("bad dump header line");
        return out;
    }
    // every line read before anything is written
    int order = HdrDateOrder(h.DateFmt);
    std::vector<StoreLine> lines(d.lines.size());
    for (size_t i = 0; i < d.lines.size(); ++i) {
        std::string why;
        StoreLine& l = lines[i];
        // A date format that gives no known order (0) is read as month, day, year.
        if (!ReadingFromLine(StoredLine(d.lines[i]), order ? order : OrderMDY, &l.reading, &why)) {
            out.result = Fail(why + ": " + StoredLine(d.lines[i]));
            return out;
        }
        l.reading.serial = Trimmed(h.SerialNo);
        // Numbers the lines from the end: of three lines the first gets 2 and the last 0.
        l.seq = int(d.lines.size() - 1 - i);
    }
    Txn txn(db);
    DbResult r = txn.Begin();
    // Kept apart from out so that a failed commit reports no counts.
    HistAdded got;
    if (r.ok())
        r = AddInTxn(db, d, h, lines, &got);
    if (r.ok())
        r = txn.Commit();
    if (r.ok())
        out = got;
    out.result = r.ok() ? DbResult{} : r;
    return out;
}
