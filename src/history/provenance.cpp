// The downloads and imports of a history, each line's checksum checked.
#include "history/provenance.h"

#include "dump/dumpline.h"
#include "history/bind.h"

#include <sqlite3.h>

// Checks one line's sum; only the verdict is kept, the detail text being dropped. The index is 0
// for a header and 1 for a record line.
static bool SumRight(const std::string& line, int index, char letter)
{
    char detail[64] = "";
    return CheckLineSum(line.c_str(), int(line.size()), index, letter, detail) == 0;
}

DbResult ListOrigins(Db& db, const std::string& serial, std::vector<HistOrigin>* rows)
{
    rows->clear();
    Stmt st, lines;
    DbResult r = st.Prepare(db, "SELECT d.id, m.serial, m.model, d.pc_time, d.source,"
                                " ifnull(d.file_name, ''), ifnull(d.sha256, ''), d.header,"
                                " d.record_count, d.clock_offset"
                                " FROM downloads d JOIN meters m ON m.id = d.meter_id"
                                " WHERE ?1 = '' OR m.serial = ?1 ORDER BY d.id");
    // Prepared once and run again for each download. The line is the record's stored one, which an
    // earlier download may have brought.
    if (r.ok())
        r = lines.Prepare(db, "SELECT r.line, l.times FROM download_records l"
                              " JOIN records r ON r.id = l.record_id WHERE l.download_id = ?1");
    if (r.ok())
        r = st.Bind(1, serial);
    while (r.ok() && (r = st.Step()).code == SQLITE_ROW) {
        HistOrigin o;
        o.serial = st.Text(1);
        o.model = st.Text(2);
        o.pcTime = st.Text(3);
        o.fromFile = st.Text(4) == "file";
        o.fileName = st.Text(5);
        o.sha256 = st.Text(6);
        o.header = st.Text(7);
        o.records = st.Int(8);
        // Keeps a clock that was not read (NULL) apart from one that was exactly right (0).
        o.hasClock = !st.IsNull(9);
        o.clockOffset = st.Int(9);
        // the letter the meter's checksums start from
        char letter = o.model == "profile" ? 'I' : 'P';
        o.headerOk = SumRight(o.header, 0, letter);
        // SQLite takes new bindings only on a reset statement, and the previous download's run has
        // stepped this one.
        r = lines.Reset();
        if (r.ok())
            r = lines.Bind(1, st.Int(0));
        // Adds the copies this download held, not 1 a line, so the sum compares with records: a
        // good line held twice adds 2.
        while (r.ok() && (r = lines.Step()).code == SQLITE_ROW)
            if (SumRight(lines.Text(0), 1, letter))
                o.verified += lines.Int(1);
        // A failure leaves the outer loop with its error in r, and this download is not listed.
        if (r.code != SQLITE_DONE)
            break;
        r = {};
        rows->push_back(o);
    }
    return r.code == SQLITE_DONE ? DbResult{} : r;
}
