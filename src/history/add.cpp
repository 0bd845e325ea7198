/*
 * Stores one download as rows in four tables: its meter, the download, its readings and the links
 * between the two. AddDownload parses the header, opens the transaction and hands over to
 * AddInTxn, which finds the meter, inserts the download, folds repeated lines into one entry each
 * and passes these to StoreRecord. The ids made by the earlier steps are needed by the later ones,
 * so the order is fixed. A DbResult runs through every step, and the first failure skips the rest
 * up to AddDownload, which then does not commit.
 */
#include "history/add.h"

#include "dump/dumpline.h"

#include <cstring>
#include <map>
#include <sqlite3.h>

static std::string Trimmed(const char* s)
{
    std::string t(s);
    while (!t.empty() && t.back() == ' ')
        t.pop_back();
    size_t b = t.find_first_not_of(' ');
    return b == std::string::npos ? "" : t.substr(b);
}

static std::string LineText(const std::string& line)
{
    size_t end = line.size();
    // Trailing blanks go along with the line end. RecordKey depends on this: a blank left at the
    // end would be taken for the one before the checksum.
    while (end > 0 && (line[end - 1] == '\r' || line[end - 1] == '\n' || line[end - 1] == ' '))
        --end;
    return line.substr(0, end);
}

std::string RecordKey(const std::string& line)
{
    std::string t = LineText(line);
    // Cuts at the last blank, so the checksum is the final word: "A B C" gives the key "A B". A
    // text without a blank is its own key.
    size_t sp = t.rfind(' ');
    return sp == std::string::npos ? t : t.substr(0, sp);
}

// A record's parsed fields, as the records table holds them.
struct HistFields {
    // The flags tell which columns get a value; StoreRecord writes NULL for the others. The event
    // is present unless ParseFields finds an insulin entry.
    DumpRec rec{};
    bool hasValue = false, hasAmount = false, hasInsulin = false, hasEvent = true;
    double value = 0, amount = 0;
    const char* units = nullptr;
};

static bool ParseFields(const std::string& line, HistFields* f)
{
    DumpRec& r = f->rec;
    int res = ParseDumpLine(line.c_str(), {}, &r);
    if (res == DlBad)
        return false;
    // A reading above the range has no number to store, so value and units stay NULL and the
    // record is still accepted.
    if (res == DlHigh || res == DlStripHigh)
        return true;
    if (res == DlMeterErr) {
        // the number read before the '?', when there is one
        const char* v = r.Reading + 2;
        const char* q = strchr(v, '?');
        // One digit ahead of the '?' is enough to count as a number. Without a '?' the loop does
        // not run and the record has no value.
        for (const char* p = v; q && p < q; ++p)
            f->hasValue = f->hasValue || (*p >= '0' && *p <= '9');
        // Set in either case, but StoreRecord uses it only when hasValue is true.
        f->value = r.Value;
        if (f->hasValue)
            f->units = r.Reading[0] == 'M' || DecimalForm(v) ? "mmol/L" : "mg/dL";
        return true;
    }
    if (r.Kind == KindInsulin || r.Kind == KindBolus || r.Kind == KindCarb) {
        f->hasAmount = true;
        f->amount = r.Value;
        f->units = r.Kind == KindCarb ? "g" : "U";
        // Insulin entries share the amount and the unit U with bolus entries, but their Event goes
        // to insulin_type and the event column stays NULL.
        if (r.Kind == KindInsulin) {
            f->hasInsulin = true;
            f->hasEvent = false; // the event field holds the insulin type
        }
        return true;
    }
    f->hasValue = true;
    f->value = r.Value;
    f->units = res == DlDecimal ? "mmol/L" : "mg/dL";
    return true;
}

// Reports a failure found here in the form of a database error, so that callers need to test only
// ok().
static DbResult Fail(const std::string& why) { return {SQLITE_ERROR, why}; }

// Runs a statement that gives no rows, then readies it for the next run.
static DbResult Run(Stmt& st)
{
    DbResult r = st.Step();
    // The result is taken before the reset, and the reset happens after a failure too, so the
    // statement can be bound again.
    st.Reset();
    return r;
}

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
    // The insert does nothing for a known serial number, so the last row id would not be this
    // meter's. Looking the id up serves both cases. A known meter keeps the model, units and
    // formats it was first stored with.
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

// The readings of one download: each line's text once, in the order met,
// with how many times the download held it.
struct HistLine {
    std::string line;
    int times = 0;
};

// A reading new to the meter is inserted at once; only when the line is
// already held is its row looked up, to raise its count when this download
// holds it more often.
static DbResult StoreRecord(Db& db, Stmt& find, Stmt& ins, Stmt& raise, Stmt& link, int64_t meter,
                            int64_t download, const std::string& key, const HistLine& l, int* fresh)
{
    HistFields f;
    if (!ParseFields(l.line, &f))
        return Fail("bad dump line: " + LineText(l.line));
    const DumpRec& d = f.rec;
    DbResult r = ins.Bind(1, meter);
    if (r.ok())
        r = ins.Bind(2, key);
    if (r.ok())
        r = ins.Bind(3, LineText(l.line));
    if (r.ok())
        r = ins.Bind(4, std::string(d.Date));
    if (r.ok())
        r = ins.Bind(5, std::string(d.Time));
    if (r.ok())
        r = ins.Bind(6, std::string(d.Reading));
    if (r.ok())
        r = ins.Bind(7, int64_t(d.Kind));
    if (r.ok())
        r = ins.Bind(8, int64_t(d.Status));
    // The statement is reused for each reading and SQLite keeps bindings across a reset, so an
    // absent value must be bound as NULL or the previous reading's would be stored again.
    if (r.ok())
        r = f.hasValue ? ins.Bind(9, f.value) : ins.BindNull(9);
    if (r.ok())
        r = f.units ? ins.Bind(10, std::string(f.units)) : ins.BindNull(10);
    if (r.ok())
        r = f.hasEvent ? ins.Bind(11, int64_t(d.Event)) : ins.BindNull(11);
    if (r.ok())
        r = f.hasInsulin ? ins.Bind(12, int64_t(d.Event)) : ins.BindNull(12);
    if (r.ok())
        r = f.hasAmount ? ins.Bind(13, f.amount) : ins.BindNull(13);
    if (r.ok())
        r = ins.Bind(14, int64_t(l.times));
    if (r.ok())
        r = Run(ins);
    if (!r.ok())
        return r;
    int64_t id = 0;
    // Must be asked straight after the insert, before another statement changes the count. It is 0
    // when the key was already held and the insert did nothing.
    if (db.Changes() == 1) {
        id = db.LastRowId();
        *fresh += l.times;
    } else {
        r = find.Bind(1, meter);
        if (r.ok())
            r = find.Bind(2, key);
        if (r.ok())
            r = find.Step();
        if (r.ok() && r.code != SQLITE_ROW)
            r = Fail("a stored reading could not be found again");
        if (!r.ok()) {
            find.Reset();
            return r;
        }
        id = find.Int(0);
        // Both columns are read before the reset, which ends the row.
        int64_t had = find.Int(1);
        find.Reset();
        // The stored count is the largest of any one download, not a sum. Held once and now met 3
        // times, it becomes 3 and adds 2 to fresh; held 3 times and now met once, it stays 3 and
        // adds nothing.
        if (l.times > had) {
            *fresh += int(l.times - had);
            r = raise.Bind(1, int64_t(l.times));
            if (r.ok())
                r = raise.Bind(2, id);
            if (r.ok())
                r = Run(raise);
        }
    }
    // The link takes this download's own count even when the stored one is higher; CheckHistory
    // compares both record_count and times with these links.
    if (r.ok())
        r = link.Bind(1, download);
    if (r.ok())
        r = link.Bind(2, id);
    if (r.ok())
        r = link.Bind(3, int64_t(l.times));
    if (r.ok())
        r = Run(link);
    return r;
}

static DbResult AddInTxn(Db& db, const HistDownload& d, const DumpHdrRec& h, HistAdded* out)
{
    int64_t meter = 0;
    DbResult r = MeterId(db, h, d.profile, &meter);
    if (!r.ok())
        return r;

    Stmt dl;
    // new_count starts at 0: the links need the download's id before the number of new readings is
    // known. The last update fills it in.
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
        r = dl.Bind(6, LineText(d.header));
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
    // Taken before the records are inserted, since each of them sets a new last row id.
    int64_t download = db.LastRowId();

    std::map<std::string, HistLine> seen;
    // The map sorts by key, so the order of the download is kept here. The pointers stay valid
    // because std::map does not move its keys when others are added.
    std::vector<const std::string*> order;
    for (const std::string& line : d.lines) {
        auto [it, added] = seen.try_emplace(RecordKey(line));
        if (added) {
            // Of lines with the same key, the first one's text is stored; later ones only raise
            // times.
            it->second.line = line;
            order.push_back(&it->first);
        }
        ++it->second.times;
    }

    Stmt find, ins, raise, link;
    r = find.Prepare(db, "SELECT id, times FROM records WHERE meter_id = ?1 AND key = ?2");
    if (r.ok())
        r = ins.Prepare(db,
                        "INSERT INTO records(meter_id, key, line, meter_date, meter_time, reading,"
                        " kind, status, value, units, event, insulin_type, amount, times)"
                        " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)"
                        " ON CONFLICT(meter_id, key) DO NOTHING");
    if (r.ok())
        r = raise.Prepare(db, "UPDATE records SET times = ?1 WHERE id = ?2");
    if (r.ok())
        r = link.Prepare(db, "INSERT INTO download_records(download_id, record_id, times)"
                             " VALUES (?1, ?2, ?3)");
    int fresh = 0;
    for (const std::string* key : order) {
        if (!r.ok())
            return r;
        r = StoreRecord(db, find, ins, raise, link, meter, download, *key, seen[*key], &fresh);
    }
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
    std::string hdr = LineText(d.header);
    if (!ReadDumpHdr(hdr.c_str(), &h)) {
        out.result = Fail("bad dump header line");
        return out;
    }
    Txn txn(db);
    DbResult r = txn.Begin();
    // The counts are gathered apart from out, so a failure, even in the commit, returns count and
    // fresh as 0.
    HistAdded got;
    if (r.ok())
        r = AddInTxn(db, d, h, &got);
    if (r.ok())
        r = txn.Commit();
    if (r.ok())
        out = got;
    // Replaces the last step's code with a plain success.
    out.result = r.ok() ? DbResult{} : r;
    return out;
}
