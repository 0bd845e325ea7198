#include "history/check.h"

#include "dump/dumpline.h"
#include "history/open.h"

#include <sqlite3.h>

// Runs a check over rows, each made into the text of a problem (none when
// the text is empty).
template <class Text>
static DbResult Rows(Db& db, const char* sql, HistCheck* check, Text text)
{
    Stmt st;
    DbResult r = st.Prepare(db, sql);
    while (r.ok() && (r = st.Step()).code == SQLITE_ROW) {
        std::string problem = text(st);
        if (!problem.empty())
            check->problems.push_back(problem);
    }
    return r;
}

DbResult CheckHistory(Db& db, HistCheck* check)
{
    check->problems.clear();
    DbResult r = SchemaVersion(db, &check->version);
    if (r.ok())
        r = Rows(db, "PRAGMA integrity_check", check, [](Stmt& st) { return st.Text(0); });
    if (r.ok() && check->problems.size() == 1 && check->problems[0] == "ok")
        check->problems.clear();
    if (r.ok())
        r = Rows(db, "PRAGMA foreign_key_check", check, [](Stmt& st) {
            return "row " + st.Text(1) + " of " + st.Text(0) + " refers to a missing row of " +
                   st.Text(2);
        });
    // a download's lines are its records' repeats; a record is held as
    // often as the one download that counted most of it (the identity
    // rule's counts come out so in its rows)
    if (r.ok())
        r = Rows(db,
                 "SELECT d.id, d.record_count, coalesce(sum(l.times), 0) FROM downloads d"
                 " LEFT JOIN download_records l ON l.download_id = d.id GROUP BY d.id"
                 " HAVING d.record_count <> coalesce(sum(l.times), 0)",
                 check, [](Stmt& st) {
                     return "download " + st.Text(0) + " holds " + st.Text(2) +
                            " records, not its " + st.Text(1);
                 });
    if (r.ok())
        r = Rows(db,
                 "SELECT r.id, r.times, coalesce(max(l.times), 0) FROM records r"
                 " LEFT JOIN download_records l ON l.record_id = r.id GROUP BY r.id"
                 " HAVING r.times <> coalesce(max(l.times), 0)",
                 check, [](Stmt& st) {
                     return "record " + st.Text(0) + " is kept " + st.Text(1) +
                            " times, its downloads held it " + st.Text(2) + " times";
                 });
    // every stored line with the checksum its meter gave it: the header
    // at index 0, a record at any other
    if (r.ok())
        r = Rows(db,
                 "SELECT 'download', d.id, d.header, 0, m.model FROM downloads d"
                 " JOIN meters m ON m.id = d.meter_id"
                 " UNION ALL SELECT 'record', r.id, r.line, 1, m.model FROM records r"
                 " JOIN meters m ON m.id = r.meter_id",
                 check, [](Stmt& st) {
                     std::string line = st.Text(2);
                     char letter = st.Text(4) == "profile" ? 'I' : 'P';
                     char detail[64] = "";
                     if (CheckLineSum(line.c_str(), int(line.size()), int(st.Int(3)), letter,
                                      detail) == 0)
                         return std::string();
                     return st.Text(0) + " " + st.Text(1) +
                            "'s line: checksum doesn't match: " + detail;
                 });
    return r.code == SQLITE_DONE ? DbResult{} : r;
}
