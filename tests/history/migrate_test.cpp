// Older histories, written as the program wrote them then, brought to
// today's version: 1 to 2 (the identity rule), 3 to 4 (people and flags).
#include "histtest.h"

#include "dump/dumpline.h"
#include "history/add.h"
#include "history/check.h"
#include "history/open.h"
#include "history/records.h"
#include "history/schema.h"

#include <gtest/gtest.h>
#include <map>
#include <sqlite3.h>

#include "support/fixture.h"
#include "support/tempdir.h"

namespace {

// Runs sql with its text parameters.
void Exec(Db& db, const char* sql, std::vector<std::string> args = {})
{
    // A failed ASSERT returns from this function only: the test is marked as failed, but the
    // caller goes on to its next statement.
    Stmt st;
    DbResult r = st.Prepare(db, sql);
    ASSERT_TRUE(r.ok()) << sql << ": " << r.message;
    // SQLite counts parameters from 1, so args[0] is ?1. Everything is bound as text, which is why
    // callers pass counts and ids through std::to_string.
    for (size_t i = 0; i < args.size(); ++i)
        ASSERT_TRUE(st.Bind(int(i + 1), args[i]).ok());
    r = st.Step();
    ASSERT_TRUE(r.ok()) << sql << ": " << r.message;
}

// Version 1's AddDownload: per meter, a reading is its line's text before
// the checksum, kept as often as one download held it most.
void AddAsVersion1(Db& db, const HistDownload& d)
{
    DumpHdrRec h{};
    ASSERT_TRUE(ReadDumpHdr(d.header.c_str(), &h));
    std::string serial = h.SerialNo;
    // A serial already known keeps its first row: when the same meter later sends a header in
    // mmol/L, the units and formats stored here don't change.
    Exec(db,
         "INSERT INTO meters(serial, model, units, date_fmt, time_fmt) VALUES"
         " (?1, 'onetouch', ?2, ?3, ?4) ON CONFLICT(serial) DO NOTHING",
         {serial, h.Units, h.DateFmt, h.TimeFmt});
    // The count of new readings goes in as 0 because it is known only after the loop below; the
    // last statement of this function fills it in. From here on this download is the row with the
    // highest id, and the later statements find it by max(id).
    Exec(db,
         "INSERT INTO downloads(meter_id, pc_time, source, header, record_count, new_count,"
         " meter_clock, clock_offset) SELECT id, ?2, 'download', ?3, ?4, 0, ?5, ?6"
         " FROM meters WHERE serial = ?1",
         {serial, d.pcTime, d.header, std::to_string(d.lines.size()), d.meterClock,
          std::to_string(d.clockOffset)});
    // Exec can bind only text, so a download without a clock first gets an empty string and a
    // number, then has both replaced by NULL.
    if (!d.hasClock)
        Exec(db, "UPDATE downloads SET meter_clock = NULL, clock_offset = NULL"
                 " WHERE id = (SELECT max(id) FROM downloads)");
    std::map<std::string, int> times;
    std::vector<std::string> order;
    for (const std::string& l : d.lines)
        if (times[RecordKey(l)]++ == 0)
            order.push_back(l);
    int fresh = 0;
    for (const std::string& l : order) {
        std::string key = RecordKey(l);
        DumpRec r{};
        // The parse supplies only the date, time and reading text. Kind and status are stored as 0
        // for every line, even a HIGH one, so the later move has to work out the kind itself: the
        // test below expects 5 for HIGH.
        ASSERT_NE(ParseDumpLine(l.c_str(), {}, &r), DlBad) << l;
        std::string n = std::to_string(times[key]);
        // total_changes() grows only if the insert makes a row. A conflict that does nothing
        // leaves it as it was, which tells a new record from one already held.
        int64_t before = QueryInt(db, "SELECT total_changes()");
        Exec(db,
             "INSERT INTO records(meter_id, key, line, meter_date, meter_time, reading, kind,"
             " status, times) SELECT id, ?2, ?3, ?4, ?5, ?6, 0, 0, ?7 FROM meters"
             " WHERE serial = ?1 ON CONFLICT(meter_id, key) DO NOTHING",
             {serial, key, l, r.Date, r.Time, r.Reading, n});
        bool made = QueryInt(db, "SELECT total_changes()") > before;
        Stmt st;
        // Looks the record up by key alone, without the meter. That is enough while the history
        // holds a single meter, as the one from MakeVersion1 does.
        ASSERT_TRUE(st.Prepare(db, "SELECT id, times FROM records WHERE key = ?1").ok());
        ASSERT_TRUE(st.Bind(1, key).ok());
        ASSERT_EQ(st.Step().code, SQLITE_ROW);
        std::string id = std::to_string(st.Int(0));
        // A row just made already carries this download's count, so it must be taken as 0 held
        // before, or its readings would not count as fresh. With 117 twice in the first download,
        // had is 0 and fresh grows by 2; with 117 once in a later one, had is 2, and neither fresh
        // nor the stored count changes.
        int had = made ? 0 : int(st.Int(1));
        if (times[key] > had) {
            fresh += times[key] - had;
            Exec(db, "UPDATE records SET times = ?1 WHERE id = ?2", {n, id});
        }
        // Written even when the download added nothing, so that the history still tells which
        // downloads held the reading and how often.
        Exec(db,
             "INSERT INTO download_records(download_id, record_id, times)"
             " SELECT max(id), ?1, ?2 FROM downloads",
             {id, n});
    }
    Exec(db, "UPDATE downloads SET new_count = ?1 WHERE id = (SELECT max(id) FROM downloads)",
         {std::to_string(fresh)});
}

std::string L(HistForm f, int d, int h, int mi, const char* reading, const char* event = "00")
{
    return FormLine(f, d, h, mi, reading, event);
}

// A version 1 history that counted readings twice: the same in mg/dL and
// mmol/L, a HIGH in both date orders; with upload marks on both copies.
void MakeVersion1(const std::string& path)
{
    Db db;
    ASSERT_TRUE(db.Open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE).ok());
    ASSERT_TRUE(db.Exec("PRAGMA journal_mode=WAL").ok());
    // Stops at version 1, so the tables are those AddAsVersion1 writes to, not today's.
    ASSERT_TRUE(MigrateHistory(db, 0, 1).ok());
    HistDownload d1 = FormDownload(MgUs, {L(MgUs, 29, 18, 53, "  117 ", "06"),
                                          L(MgUs, 29, 18, 53, "  117 ", "06"),
                                          L(MgUs, 27, 23, 5, " HIGH ", "12")});
    d1.hasClock = true;
    d1.meterClock = "F \"SAT\",\"03/30/96\",\"11:56:48 AM\"";
    // 192 seconds take the meter's 11:56:48 to the computer's 12:00:00. The moved records are
    // expected to show 180, the offset in whole minutes.
    d1.clockOffset = 192;
    AddAsVersion1(db, d1);
    AddAsVersion1(db, FormDownload(MmolEu, {L(MmolEu, 29, 18, 53, "MM 6.5 ", "06"),
                                            L(MmolEu, 27, 23, 5, " HIGH ", "12"),
                                            L(MmolEu, 26, 7, 0, "MM 3.3 ")}));
    AddAsVersion1(
        db, FormDownload(MgUs, {L(MgUs, 26, 7, 0, "   59 "), L(MgUs, 29, 18, 53, "  117 ", "06")}));
    // Record ids follow the order of insertion: 1 is 117, 2 the first HIGH, 3 is 6.5, 4 the second
    // HIGH, 5 is 3.3 and 6 is 59. So the marks on 1 and 3 are for one reading, and so are those on
    // 5 and 6.
    Exec(db, "INSERT INTO sent(url, record_id, copy, kind) VALUES ('https://ns', 1, 0, 'entry'),"
             " ('https://ns', 1, 1, 'entry'), ('https://ns', 3, 0, 'entry'),"
             " ('https://ns', 5, 0, 'entry'), ('https://ns', 6, 0, 'entry')");
    // 117 twice, HIGH twice, and 6.5, 3.3 and 59 once each make 7. Only 4 of these are separate
    // readings.
    ASSERT_EQ(QueryInt(db, "SELECT sum(times) FROM records"), 7); // what version 1 counted
}

TEST(MigrateHistory, Version1CountedTwiceBecomesOne)
{
    TempDir t("glytab-history");
    std::string path = (t.path / "h.sqlite").string();
    MakeVersion1(path);
    Db db;
    DbResult r = OpenHistory(db, path);
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(QueryInt(db, "PRAGMA user_version"), HistorySchema);
    // SQLite keeps this setting per connection, not in the file, so it has to be asked on the very
    // connection that made the move.
    EXPECT_EQ(QueryInt(db, "PRAGMA foreign_keys"), 1);
    // the rows keep the ids of the records that made them; 59 told the
    // mmol/L reading's value
    EXPECT_EQ(QueryRows(db, "SELECT id || ' ' || kind || ' ' || ifnull(mgdl, '-') || ' x' || times"
                            " || ' ' || first_download || ' ' || ifnull(true_offset, '-')"
                            " FROM records ORDER BY id"),
              "1 0 117 x2 1 180\n"
              "2 5 - x1 1 180\n"
              "5 0 59 x1 2 -\n");
    // Links to the dropped records 3, 4 and 6 now point to 1, 2 and 5. Download 2, for one, held
    // 6.5, HIGH and 3.3, and so links to all three records that remain.
    EXPECT_EQ(QueryRows(db, "SELECT download_id || ':' || record_id || 'x' || times"
                            " FROM download_records ORDER BY 1"),
              "1:1x2\n1:2x1\n2:1x1\n2:2x1\n2:5x1\n3:1x1\n3:5x1\n");
    // The counts were 3, 3 and 1. Of the second download only 3.3 is still new, and the third adds
    // nothing, since its 59 is that same reading. Their sum, 4, equals the sum of times in
    // records.
    EXPECT_EQ(QueryRows(db, "SELECT id || ' ' || new_count FROM downloads ORDER BY id"),
              "1 3\n2 1\n3 0\n");
    // marks on the copies counted twice are one mark each
    EXPECT_EQ(QueryRows(db, "SELECT record_id || '/' || copy FROM sent ORDER BY 1"),
              "1/0\n1/1\n5/0\n");
    HistCheck c;
    ASSERT_TRUE(CheckHistory(db, &c).ok());
    // front() is evaluated only when the check fails, so an empty list is never asked for its
    // first element.
    EXPECT_TRUE(c.problems.empty()) << c.problems.front();
    // In LIKE the underscore stands for any one character, so this finds every name that starts
    // with v1 and goes on.
    EXPECT_EQ(QueryInt(db, "SELECT count(*) FROM sqlite_master WHERE name LIKE 'v1_%'"), 0);

    // and it goes on as any history of today's schema: the mmol/L form adds nothing
    HistAdded a = AddDownload(db, FormDownload(MmolEu, {L(MmolEu, 26, 7, 0, "MM 3.3 "),
                                                        L(MmolEu, 29, 18, 53, "MM 6.5 ", "06")}));
    ASSERT_TRUE(a.result.ok()) << a.result.message;
    EXPECT_EQ(a.fresh, 0);
    std::vector<HistRecord> recs;
    ASSERT_TRUE(ReadRecords(db, 1, &recs).ok());
    ASSERT_EQ(recs.size(), 3u);
    EXPECT_EQ(recs[0].line, L(MgUs, 29, 18, 53, "  117 ", "06"));
    // The record still shows the line that made it, in mmol/L, although its value is now known to
    // be 59.
    EXPECT_EQ(recs[2].line, L(MmolEu, 26, 7, 0, "MM 3.3 "));
}

// A move that fails part way leaves the file as it was, byte for byte, and
// still at version 1.
TEST(MigrateHistory, FailureLeavesTheFileAsItWas)
{
    TempDir t("glytab-history");
    std::string path = (t.path / "h.sqlite").string();
    MakeVersion1(path);
    {
        Db db;
        ASSERT_TRUE(db.Open(path, SQLITE_OPEN_READWRITE).ok());
        // Lets the move start and then aborts it at its first update of a download's count, so
        // that there is work to undo.
        ASSERT_TRUE(db.Exec("CREATE TRIGGER stop BEFORE UPDATE OF new_count ON downloads"
                            " BEGIN SELECT RAISE(ABORT, 'stopped here'); END")
                        .ok());
    }
    // Read after the block above has ended its connection. In WAL mode committed changes may sit
    // in a separate log until a checkpoint, which SQLite makes when the last connection closes;
    // the trigger is thus part of the bytes compared.
    std::string before = FileBytes(path);
    {
        Db db;
        DbResult r = OpenHistory(db, path);
        EXPECT_FALSE(r.ok());
        // The message must be the trigger's own, or a failure from some other cause would pass for
        // the one meant here.
        EXPECT_NE(r.message.find("stopped here"), std::string::npos) << r.message;
        EXPECT_EQ(db.Handle(), nullptr);
    }
    EXPECT_EQ(FileBytes(path), before);
    Db db;
    // Opened with Open, not OpenHistory, which would start the move again before the version could
    // be read.
    ASSERT_TRUE(db.Open(path, SQLITE_OPEN_READWRITE).ok());
    EXPECT_EQ(QueryInt(db, "PRAGMA user_version"), 1);
    ASSERT_TRUE(db.Exec("DROP TRIGGER stop").ok());
    db.Close();
    DbResult r = OpenHistory(db, path);
    ASSERT_TRUE(r.ok()) << r.message;
    // 117 twice, HIGH once and 59 once: the full move, with nothing left over from the failed try.
    EXPECT_EQ(QueryInt(db, "SELECT sum(times) FROM records"), 4);
}

} // namespace

namespace {

// A version 3 history with readings of two meters, an upload mark and an
// A1C result.
void MakeVersion3(const std::string& path)
{
    Db db;
    ASSERT_TRUE(db.Open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE).ok());
    ASSERT_TRUE(db.Exec("PRAGMA journal_mode=WAL").ok());
    ASSERT_TRUE(MigrateHistory(db, 0, 3).ok());
    // AddDownload runs here on version 3 tables, so it must not depend on anything that step 4
    // adds. The tests stop here if it does.
    HistAdded a = AddDownload(db, FormDownload(MgUs, {L(MgUs, 29, 18, 53, "  117 ", "06"),
                                                      L(MgUs, 27, 23, 5, " HIGH ", "12")}));
    ASSERT_TRUE(a.result.ok()) << a.result.message;
    // Another serial makes a second meter, so the comparison across the step also covers which
    // meter each record belongs to.
    a = AddDownload(db, FormDownload(MmolEu, {L(MmolEu, 26, 7, 0, "MM 3.3 ")}, "OT99"));
    ASSERT_TRUE(a.result.ok()) << a.result.message;
    Exec(db, "INSERT INTO sent(url, record_id, copy, kind) VALUES ('https://ns', 1, 0, 'fhir')");
    Exec(db, "INSERT INTO a1c(day, value, unit, entered) VALUES ('1996-03-01', 6.5, '%', 'x')");
    // Adding downloads must not have raised the version, or the tests would have no step left to
    // try.
    ASSERT_EQ(QueryInt(db, "PRAGMA user_version"), 3);
}

// What the readings' and marks' tables hold, to compare across the step.
std::string Held(Db& db)
{
    // Only records needs an ORDER BY for a fixed text, as MakeVersion3 puts one row each in sent
    // and a1c.
    return QueryRows(db, "SELECT id || ' ' || meter_id || ' ' || meter_time || ' ' || true_time ||"
                         " ' x' || times FROM records ORDER BY id") +
           QueryRows(db, "SELECT url || ' ' || record_id || ' ' || kind FROM sent") +
           QueryRows(db, "SELECT day || ' ' || value FROM a1c");
}

TEST(MigrateHistory, Version3GainsPeopleAndFlags)
{
    TempDir t("glytab-history");
    std::string path = (t.path / "h.sqlite").string();
    MakeVersion3(path);
    std::string before;
    {
        Db db;
        ASSERT_TRUE(db.Open(path, SQLITE_OPEN_READWRITE).ok());
        // Taken through a plain Open, so the tables are still those of version 3.
        before = Held(db);
    }
    Db db;
    DbResult r = OpenHistory(db, path);
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(QueryInt(db, "PRAGMA user_version"), 4);
    // Step 4 may only add tables: ids, meters, both times, counts, marks and the A1C result have
    // to come through unchanged.
    EXPECT_EQ(Held(db), before);
    EXPECT_EQ(QueryRows(db, "SELECT name FROM sqlite_master WHERE name IN ('people',"
                            " 'assignments', 'flags') ORDER BY name"),
              "assignments\nflags\npeople\n");
    EXPECT_EQ(QueryInt(db, "SELECT count(*) FROM people") +
                  QueryInt(db, "SELECT count(*) FROM assignments") +
                  QueryInt(db, "SELECT count(*) FROM flags"),
              0);
    HistCheck c;
    ASSERT_TRUE(CheckHistory(db, &c).ok());
    EXPECT_TRUE(c.problems.empty()) << c.problems.front();
    // the new tables refuse what the history never writes
    for (const char* bad :
         {"INSERT INTO flags(meter_id, since, until, why, reason, set_at)"
          " VALUES (1, 0, 10, 'lost', '', 'x')",
          "INSERT INTO flags(meter_id, record_id, since, until, why, reason, set_at)"
          " VALUES (1, 1, 0, 10, 'test', '', 'x')",
          "INSERT INTO flags(meter_id, since, until, why, reason, set_at)"
          " VALUES (1, 10, 0, 'test', '', 'x')",
          "INSERT INTO assignments(serial, person_id, since, until, added)"
          " VALUES ('OT1', 99, 0, 10, 'x')"})
        EXPECT_FALSE(db.Exec(bad).ok()) << bad;
}

// A step 4 that fails part way (a table of that name is already there)
// leaves the file byte for byte and at version 3; once the obstacle goes,
// the step goes through.
TEST(MigrateHistory, Version3FailureLeavesTheFileAsItWas)
{
    TempDir t("glytab-history");
    std::string path = (t.path / "h.sqlite").string();
    MakeVersion3(path);
    {
        Db db;
        ASSERT_TRUE(db.Open(path, SQLITE_OPEN_READWRITE).ok());
        // The name clashes with a table the step creates, so its CREATE TABLE fails.
        ASSERT_TRUE(db.Exec("CREATE TABLE flags(x)").ok());
    }
    std::string before = FileBytes(path);
    {
        Db db;
        DbResult r = OpenHistory(db, path);
        EXPECT_FALSE(r.ok());
        EXPECT_NE(r.message.find("flags already exists"), std::string::npos) << r.message;
        EXPECT_EQ(db.Handle(), nullptr);
    }
    EXPECT_EQ(FileBytes(path), before);
    Db db;
    ASSERT_TRUE(db.Open(path, SQLITE_OPEN_READWRITE).ok());
    EXPECT_EQ(QueryInt(db, "PRAGMA user_version"), 3);
    // The step's tables come together or not at all: none may stay behind when another one fails.
    EXPECT_EQ(QueryInt(db, "SELECT count(*) FROM sqlite_master WHERE name = 'people'"), 0);
    ASSERT_TRUE(db.Exec("DROP TABLE flags").ok());
    // Closed first, so that OpenHistory starts on a fresh connection with the same Db object.
    db.Close();
    DbResult r = OpenHistory(db, path);
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(QueryInt(db, "PRAGMA user_version"), 4);
    // Two readings of the first meter and one of the second.
    EXPECT_EQ(QueryInt(db, "SELECT sum(times) FROM records"), 3);
}

} // namespace
