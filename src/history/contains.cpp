/*
 * Counts how many of a download's lines the history lacks. The header line gives the serial
 * number, the lines are tallied by key, and one statement looks each key up under that serial. The
 * count is complete only when the result is ok.
 */
#include "history/contains.h"

#include "dump/dumpline.h"
#include "history/add.h"

#include <map>
#include <sqlite3.h>

DbResult HistoryMissing(Db& db, const std::string& header, const std::vector<std::string>& lines,
                        int* missing)
{
    *missing = 0;
    std::string hdr = header;
    while (!hdr.empty() && (hdr.back() == '\r' || hdr.back() == '\n'))
        hdr.pop_back();
    DumpHdrRec h{};
    if (!ReadDumpHdr(hdr.c_str(), &h))
        return {SQLITE_ERROR, "bad dump header line"};
    // stored as AddDownload stores it: blanks trimmed
    std::string serial = h.SerialNo;
    size_t b = serial.find_first_not_of(' ');
    serial = b == std::string::npos ? "" : serial.substr(b, serial.find_last_not_of(' ') - b + 1);

    std::map<std::string, int> times;
    for (const std::string& line : lines)
        ++times[RecordKey(line)];

    Stmt find;
    DbResult r = find.Prepare(db, "SELECT r.times FROM records r JOIN meters m ON m.id = r.meter_id"
                                  " WHERE m.serial = ?1 AND r.key = ?2");
    if (r.ok())
        r = find.Bind(1, serial);
    for (const auto& [key, n] : times) {
        if (!r.ok())
            return r;
        r = find.Bind(2, key);
        if (r.ok())
            r = find.Step();
        if (!r.ok())
            return r;
        int64_t held = r.code == SQLITE_ROW ? find.Int(0) : 0;
        // Only the shortfall counts: a key the download holds three times and the history once
        // adds 2, while one the history holds five times adds nothing.
        if (held < n)
            *missing += int(n - held);
        // SQLite refuses new bindings on a stepped statement until it is reset; ?1 stays bound
        // throughout.
        r = find.Reset();
    }
    return r.ok() ? DbResult{} : r;
}
