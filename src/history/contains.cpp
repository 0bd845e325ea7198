/*
 * Counts how many readings of a download the history lacks. It parses header and lines the way
 * AddDownload does, looks the meter up by its trimmed serial and lets ReadingStore compare the
 * readings. The parsing must stay in step with AddDownload, or readings already held would be
 * counted as missing.
 */
#include "history/contains.h"

#include "dump/dumpline.h"
#include "dump/fields.h"
#include "history/bind.h"
#include "history/store.h"

#include <sqlite3.h>

// *missing is 0 after an early failure too, so the result must be checked before the count is
// used.
DbResult HistoryMissing(Db& db, const std::string& header, const std::vector<std::string>& lines,
                        int* missing)
{
    *missing = 0;
    std::string hdr = StoredLine(header);
    DumpHdrRec h{};
    if (!ReadDumpHdr(hdr.c_str(), &h))
        return {SQLITE_ERROR, "bad dump header line"};
    // stored as AddDownload stores it: blanks trimmed
    std::string serial = h.SerialNo;
    size_t b = serial.find_first_not_of(' ');
    serial = b == std::string::npos ? "" : serial.substr(b, serial.find_last_not_of(' ') - b + 1);
    int order = HdrDateOrder(h.DateFmt);

    std::vector<StoreLine> ls(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string why;
        if (!ReadingFromLine(StoredLine(lines[i]), order ? order : OrderMDY, &ls[i].reading, &why))
            return {SQLITE_ERROR, why + ": " + StoredLine(lines[i])};
    }
    Stmt find;
    DbResult r = find.Prepare(db, "SELECT id FROM meters WHERE serial = ?1");
    if (r.ok())
        r = BindAll(find, serial);
    if (r.ok())
        r = find.Step();
    if (!r.ok())
        return r;
    // An unknown meter has no readings here, so all its lines are missing: 40 lines give 40.
    if (r.code != SQLITE_ROW) {
        *missing = int(lines.size());
        return {};
    }
    ReadingStore store;
    r = store.Prepare(db);
    if (r.ok())
        r = store.Lacking(find.Int(0), ls, missing);
    return r;
}
