/*
 * Exercises the history store from where its path comes from, through opening it, to adding
 * downloads. Most tests make a temporary folder, open a fresh history in it, feed it downloads
 * built from recorded meter dumps and then query the SQLite tables directly with raw SQL. Refused
 * files and failed downloads are checked by comparing the file's bytes or a text snapshot of the
 * tables before and after. A history must be opened before a download is added, and later
 * downloads in a test depend on what earlier ones stored.
 */
#include "history/add.h"
#include "history/open.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "support/fixture.h"
#include "support/tempdir.h"

namespace fs = std::filesystem;

namespace {

// A fixture dump: its header and its record lines.
struct Fixture {
    // First line of the dump that is neither a TTL: nor a PROFILE: line; LoadFixture uses its
    // emptiness to know that the header is still to come.
    std::string header;
    // In file order, without line ends; the tests pick lines by index, so reordering a fixture
    // changes what they check.
    std::vector<std::string> lines;
    bool profile = false;
};

// Sorts the dump's lines in one pass. PROFILE: only sets a mark wherever it stands, the next other
// line becomes the header, and all that follow count as records.
Fixture LoadFixture(const char* name)
{
    std::istringstream f(FixtureBytes(std::string("dump/") + name));
    Fixture fx;
    std::string line;
    while (std::getline(f, line)) {
        // getline cuts at the line feed only, so a CR LF dump would keep its carriage return and
        // "PROFILE:" would not compare equal.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // TTL: lines are dropped before the header test, otherwise one at the top would be taken
        // for the header.
        if (line.rfind("TTL:", 0) == 0)
            continue;
        if (line == "PROFILE:")
            fx.profile = true;
        else if (fx.header.empty())
            fx.header = line;
        else
            fx.lines.push_back(line);
    }
    return fx;
}

int64_t Count(Db& db, const char* sql)
{
    Stmt st;
    EXPECT_TRUE(st.Prepare(db, sql).ok()) << sql;
    EXPECT_EQ(st.Step().code, SQLITE_ROW) << sql;
    return st.Int(0);
}

// Everything the history holds, as one text.
std::string Snapshot(Db& db)
{
    std::string s;
    // Each row is joined into one text column, so the loop can read column 0 whatever the table.
    // In SQL a NULL in any part makes the whole joined text NULL. The tables are ordered, so two
    // snapshots differ only when the joined contents do.
    for (const char* sql :
         {"SELECT serial || model || units || date_fmt || time_fmt FROM meters ORDER BY id",
          "SELECT meter_id || source || header || record_count || new_count FROM downloads ORDER "
          "BY id",
          "SELECT meter_id || line || times FROM records ORDER BY id",
          "SELECT download_id || '/' || record_id || '/' || times FROM download_records ORDER BY "
          "1"}) {
        Stmt st;
        EXPECT_TRUE(st.Prepare(db, sql).ok()) << sql;
        while (st.Step().code == SQLITE_ROW)
            s += st.Text(0) + "\n";
        // Marks the end of each table, so a row moving from one table to the next can't give the
        // same text.
        s += "--\n";
    }
    return s;
}

// Builds a download from chosen lines of a fixture. An index may be repeated, which stands for a
// line the meter sent twice, and the order given is kept. Indices aren't checked, so each must be
// below the number of lines.
HistDownload Download(const Fixture& fx, std::vector<int> which)
{
    HistDownload d;
    d.header = fx.header;
    d.profile = fx.profile;
    d.pcTime = "1996-03-30T12:00:00";
    for (int i : which)
        d.lines.push_back(fx.lines[size_t(i)]);
    return d;
}

TEST(HistoryPlace, FromTheEnvironment)
{
    // The inputs are the three values HistoryPlace takes, with nullptr for unset. An explicit path
    // wins and has no folder to make, "off" gives neither path nor error, a relative xdg such as
    // "data" is passed over for home, and "/x/" doesn't lead to a doubled slash.
    struct Case {
        const char *history, *xdg, *home;
        bool off;
        const char *path, *folder;
        bool error;
    } cases[] = {
        {"/tmp/h.sqlite", "/x", "/home/a", false, "/tmp/h.sqlite", "", false},
        {"rel.sqlite", nullptr, nullptr, false, "rel.sqlite", "", false},
        {"off", "/x", "/home/a", true, "", "", false},
        {"", "/x", "/home/a", false, "/x/glytab/history.sqlite", "/x/glytab", false},
        {nullptr, "/x/", "/home/a", false, "/x/glytab/history.sqlite", "/x/glytab", false},
        {nullptr, nullptr, "/home/a", false, "/home/a/.local/share/glytab/history.sqlite",
         "/home/a/.local/share/glytab", false},
        {nullptr, "", "/home/a", false, "/home/a/.local/share/glytab/history.sqlite",
         "/home/a/.local/share/glytab", false},
        {nullptr, "data", "/home/a", false, "/home/a/.local/share/glytab/history.sqlite",
         "/home/a/.local/share/glytab", false},
        {nullptr, nullptr, nullptr, false, "", "", true},
        {nullptr, nullptr, "", false, "", "", true},
    };
    for (const Case& c : cases) {
        HistPlace p = HistoryPlace(c.history, c.xdg, c.home);
        std::string what = std::string(c.history ? c.history : "(unset)") + " " +
                           (c.xdg ? c.xdg : "(unset)") + " " + (c.home ? c.home : "(unset)");
        EXPECT_EQ(p.off, c.off) << what;
        EXPECT_EQ(p.path, c.path) << what;
        EXPECT_EQ(p.folder, c.folder) << what;
        EXPECT_EQ(!p.error.empty(), c.error) << what;
    }
}

TEST(HistoryPlace, FolderMadeForTheOwnerOnly)
{
    TempDir t("glytab-history");
    HistPlace p = HistoryPlace(nullptr, (t.path / "share").c_str(), "/nowhere");
    ASSERT_TRUE(MakeHistoryFolder(p).ok());
    struct stat st {};
    ASSERT_EQ(stat(p.folder.c_str(), &st), 0);
    // The mask keeps the nine permission bits and drops the file type that st_mode also holds.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    Db db;
    DbResult r = OpenHistory(db, p.path);
    EXPECT_TRUE(r.ok()) << r.message;
}

TEST(OpenHistory, NewFileGetsTheSchemaAndSettings)
{
    TempDir t("glytab-history");
    std::string path = (t.path / "h.sqlite").string();
    // foreign_keys belongs to the connection in SQLite and isn't stored in the file, so the second
    // pass shows that opening an existing history sets it again. It also shows that the tables
    // aren't made twice.
    for (int pass = 0; pass < 2; ++pass) { // made, then opened again
        Db db;
        DbResult r = OpenHistory(db, path);
        ASSERT_TRUE(r.ok()) << r.message;
        int64_t v = -1;
        ASSERT_TRUE(SchemaVersion(db, &v).ok());
        EXPECT_EQ(v, HistorySchema);
        Stmt st;
        ASSERT_TRUE(st.Prepare(db, "PRAGMA journal_mode").ok());
        ASSERT_EQ(st.Step().code, SQLITE_ROW);
        EXPECT_EQ(st.Text(0), "wal");
        EXPECT_EQ(Count(db, "PRAGMA foreign_keys"), 1);
        // the five of version 1, a1c, people, assignments and flags
        EXPECT_EQ(Count(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table'"), 9);
    }
}

// The history and its -wal and -shm files are the owner's alone, whatever
// the umask would give.
TEST(OpenHistory, NewFileForTheOwnerOnly)
{
    TempDir t("glytab-history");
    std::string path = (t.path / "h.sqlite").string();
    // With 022 a file created with mode 0666 would come out as 0644, readable by others, so 0600
    // must come from the code that opens the history. The old mask is put back before the first
    // ASSERT, which could otherwise leave the test early with the process's mask changed.
    mode_t was = umask(022);
    Db db;
    DbResult r = OpenHistory(db, path);
    umask(was);
    ASSERT_TRUE(r.ok()) << r.message;
    Fixture ot = LoadFixture("onetouch.dmp");
    // A write while db stays open makes sure the -wal and -shm files exist when their modes are
    // read.
    ASSERT_TRUE(AddDownload(db, Download(ot, {0, 1})).result.ok());
    for (const char* end : {"", "-wal", "-shm"}) {
        struct stat st {};
        ASSERT_EQ(stat((path + end).c_str(), &st), 0) << end;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << end;
    }
}

// Files the history must not take, each left as it was.
TEST(OpenHistory, RefusesWithoutWriting)
{
    TempDir t("glytab-history");
    // Makes a database with plain SQLite, not OpenHistory, and closes it so its bytes are settled
    // before the test reads them.
    auto made = [&](const char* name, const std::string& sql) {
        fs::path p = t.path / name;
        sqlite3* raw = nullptr;
        EXPECT_EQ(sqlite3_open(p.c_str(), &raw), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(raw);
        return p;
    };
    fs::path text = t.path / "notes.txt";
    PutFile(text, std::string(3000, 'x') + "\nnot a database\n");
    struct Case {
        fs::path path;
        int code;
    } cases[] = {
        {text, SQLITE_NOTADB},
        {made("newer.sqlite",
              "CREATE TABLE meters(id); PRAGMA user_version=" + std::to_string(HistorySchema + 1)),
         SQLITE_ERROR},
        {made("other.sqlite", "CREATE TABLE songs(title TEXT); INSERT INTO songs VALUES ('a');"),
         SQLITE_NOTADB},
        // another program's database that numbers its own versions
        {made("versioned.sqlite", "CREATE TABLE songs(title TEXT); INSERT INTO songs VALUES ('a');"
                                  " PRAGMA user_version=1;"),
         SQLITE_NOTADB},
        {made("halfway.sqlite", "CREATE TABLE meters(id); CREATE TABLE records(id);"
                                " PRAGMA user_version=1;"),
         SQLITE_NOTADB},
    };
    for (const Case& c : cases) {
        std::string before = FileBytes(c.path);
        Db db;
        DbResult r = OpenHistory(db, c.path.string());
        // SQLite's extended codes keep the primary code in the low byte, so 1032 & 0xff is 8,
        // SQLITE_READONLY. The comparison then holds whichever variant is returned.
        EXPECT_EQ(r.code & 0xff, c.code) << c.path << ": " << r.message;
        EXPECT_FALSE(r.message.empty()) << c.path;
        EXPECT_EQ(db.Handle(), nullptr) << c.path;
        EXPECT_EQ(FileBytes(c.path), before) << c.path;
        EXPECT_FALSE(fs::exists(c.path.string() + "-wal")) << c.path;
    }
}

TEST(OpenHistory, ReadOnlyFileRefused)
{
    TempDir t("glytab-history");
    std::string path = (t.path / "h.sqlite").string();
    {
        // The inner block ends this connection's life before the file is made read-only.
        Db db;
        ASSERT_TRUE(OpenHistory(db, path).ok());
        Fixture fx = LoadFixture("onetouch.dmp");
        ASSERT_TRUE(AddDownload(db, Download(fx, {0, 1})).result.ok());
    }
    fs::permissions(path, fs::perms::owner_read);
    // A user such as root can write despite the mode bits, and then there is no refusal to test.
    if (access(path.c_str(), W_OK) == 0)
        GTEST_SKIP() << "the file stays writable for this user";
    std::string before = FileBytes(path);
    Db db;
    DbResult r = OpenHistory(db, path);
    EXPECT_EQ(r.code & 0xff, SQLITE_READONLY) << r.message;
    EXPECT_EQ(FileBytes(path), before);
}

// Per meter one reading per line text; each line kept as often as the
// download that held it most.
TEST(AddDownload, KeepsTheLargestRepeat)
{
    TempDir t("glytab-history");
    Db db;
    ASSERT_TRUE(OpenHistory(db, (t.path / "h.sqlite").string()).ok());
    Fixture ot = LoadFixture("onetouch.dmp");
    Fixture pr = LoadFixture("profile.dmp");
    ASSERT_GE(ot.lines.size(), 3u);
    // the first line again with another line end and checksum case
    Fixture otOther = ot;
    // A reference into the copy, so ot's own first line stays as it was. The loop lowers the last
    // four characters, where the checksum stands, and needs a line of at least four.
    std::string& l0 = otOther.lines[0];
    for (size_t i = l0.size() - 4; i < l0.size(); ++i)
        l0[i] = char(tolower(l0[i]));
    l0 += "\r";
    // the same readings from another meter
    Fixture twin = ot;
    // Only the serial number changes and it keeps its ten characters; the record lines stay
    // identical, so any difference in the result comes from the meter.
    twin.header.replace(twin.header.find("OT20341157"), 10, "OT99999999");

    struct Step {
        const Fixture* fx;
        std::vector<int> lines;
        int count, fresh;
        int64_t readings, records; // the history's afterwards
    } steps[] = {
        {&ot, {0, 0}, 2, 2, 2, 1},      // a line twice: two readings
        {&ot, {0, 0, 1}, 3, 1, 3, 2},   // overlapping: only the new line
        {&ot, {1, 0, 0}, 3, 0, 3, 2},   // the same again
        {&ot, {0, 1, 2}, 3, 1, 4, 3},   // the line once: still two
        {&otOther, {0, 0}, 2, 0, 4, 3}, // same text, other line end
        {&ot, {0, 0, 0}, 3, 1, 5, 3},   // three times: three
        {&twin, {0, 0, 1}, 3, 3, 8, 5}, // another meter's own
        {&pr, {0, 1, 2, 3}, 4, 4, 12, 9}, {&pr, {3, 2, 1, 0}, 4, 0, 12, 9},
    };
    int n = 0;
    for (const Step& s : steps) {
        ++n;
        HistAdded a = AddDownload(db, Download(*s.fx, s.lines));
        ASSERT_TRUE(a.result.ok()) << "step " << n << ": " << a.result.message;
        EXPECT_EQ(a.count, s.count) << "step " << n;
        EXPECT_EQ(a.fresh, s.fresh) << "step " << n;
        // Readings are counted with their repeats, records as distinct lines per meter. After the
        // sixth step the first meter has 3 + 1 + 1 = 5 readings in 3 records.
        EXPECT_EQ(Count(db, "SELECT total(times) FROM records"), s.readings) << "step " << n;
        EXPECT_EQ(Count(db, "SELECT count(*) FROM records"), s.records) << "step " << n;
    }
    EXPECT_EQ(Count(db, "SELECT count(*) FROM meters"), 3);
    EXPECT_EQ(Count(db, "SELECT count(*) FROM downloads"), int64_t(std::size(steps)));
    // The fresh counts of the steps add up to the readings kept: 2 + 1 + 0 + 1 + 0 + 1 + 3 + 4 + 0
    // = 12.
    EXPECT_EQ(Count(db, "SELECT sum(new_count) FROM downloads"), 12);
    EXPECT_EQ(Count(db, "SELECT max(times) FROM download_records"), 3);
}

// The typed fields of each reading, as ReadingFromLine reads its line.
TEST(AddDownload, StoresTheTypedFields)
{
    TempDir t("glytab-history");
    Db db;
    ASSERT_TRUE(OpenHistory(db, (t.path / "h.sqlite").string()).ok());
    Fixture ot = LoadFixture("onetouch.dmp");
    Fixture pr = LoadFixture("profile.dmp");
    ASSERT_TRUE(AddDownload(db, Download(ot, {0, 2})).result.ok());
    HistDownload prd = Download(pr, {0, 2, 3});
    // an insulin marker: the event field holds the insulin type
    prd.lines.push_back("\"SAT\",\"30/03/96\",\"07:00:00   \",\"I  12 \", 03 0000");
    ASSERT_TRUE(AddDownload(db, prd).result.ok());
    Stmt st;
    ASSERT_TRUE(st.Prepare(db,
                           "SELECT datetime(meter_time, 'unixepoch'), kind, event, insulin_type,"
                           " ifnull(mmol_tenths, '-'), ifnull(amount, '-'), ifnull(mgdl, '-'),"
                           " ifnull(value, '-'), ifnull(mmol, '-'), times,"
                           " datetime(true_time, 'unixepoch'), ifnull(true_offset, '-')"
                           " FROM records ORDER BY id")
                    .ok());
    std::string got;
    while (st.Step().code == SQLITE_ROW) {
        for (int c = 0; c < 12; ++c)
            got += st.Text(c) + (c < 11 ? "|" : "\n");
    }
    // One row per line in the order added, with "-" for NULL. A mg/dL reading of 117 also gets 65
    // tenths of mmol/L (117 / 18 = 6.5), while 7.4 mmol/L gives 74 tenths and leaves mgdl NULL. In
    // the insulin row the event field 03 becomes insulin_type 3 with event -1, and 12 goes into
    // amount.
    EXPECT_EQ(got, "1996-03-29 18:53:00|0|6|-1|65|-|117|117.0|0|1|1996-03-29 18:53:00|-\n"
                   "1996-03-27 23:05:00|5|12|-1|-|-|-|-|-|1|1996-03-27 23:05:00|-\n"
                   "1996-03-30 08:25:00|0|0|-1|74|-|-|7.4|1|1|1996-03-30 08:25:00|-\n"
                   "1996-03-30 00:30:00|7|1|-1|-|2.5|-|-|-|1|1996-03-30 00:30:00|-\n"
                   "1996-03-29 22:10:00|4|2|-1|123|-|-|12.3|1|1|1996-03-29 22:10:00|-\n"
                   "1996-03-30 07:00:00|6|-1|3|-|12.0|-|-|-|1|1996-03-30 07:00:00|-\n");
    EXPECT_EQ(Count(db, "SELECT count(*) FROM meters WHERE model = 'profile' AND units = 'MMOL/L'"),
              1);
}

// A failure part way leaves the history as it was.
TEST(AddDownload, FailureChangesNothing)
{
    TempDir t("glytab-history");
    Db db;
    ASSERT_TRUE(OpenHistory(db, (t.path / "h.sqlite").string()).ok());
    Fixture ot = LoadFixture("onetouch.dmp");
    ASSERT_TRUE(AddDownload(db, Download(ot, {0, 1})).result.ok());
    // Taken after a good download, so the cases below show that existing meters, downloads and
    // repeat counts survive, not merely that an empty history stays empty.
    std::string before = Snapshot(db);

    Fixture twin = ot;
    twin.header.replace(twin.header.find("OT20341157"), 10, "OT99999999");
    struct Case {
        const char* what;
        HistDownload d;
    } cases[] = {
        {"a bad line after new ones", Download(ot, {0, 2, 3})},
        {"a new meter's bad line", Download(twin, {0, 1, 2})},
        {"no header", Download(ot, {2})},
    };
    cases[0].d.lines.push_back("\"FRI\",\"03/29/96\" garbage");
    // Two sound lines come first and the meter is new, so its meters row must go as well as its
    // readings.
    cases[1].d.lines.insert(cases[1].d.lines.begin() + 2, "not a record line");
    cases[2].d.header = "garbage";
    for (Case& c : cases) {
        HistAdded a = AddDownload(db, c.d);
        EXPECT_FALSE(a.result.ok()) << c.what;
        EXPECT_FALSE(a.result.message.empty()) << c.what;
        EXPECT_EQ(a.fresh, 0) << c.what;
        EXPECT_EQ(Snapshot(db), before) << c.what;
    }
    // the disk full part way: no page left beyond those in use
    int64_t pages = Count(db, "PRAGMA page_count");
    std::string cap = "PRAGMA max_page_count=" + std::to_string(pages);
    ASSERT_EQ(Count(db, cap.c_str()), pages);
    // A meter the history doesn't know, so none of the lines below can pass as repeats that need
    // no room.
    HistDownload big = Download(twin, {});
    for (int i = 0; i < 400; ++i) {
        char line[80];
        // Each i gives its own minute: 0 is 1:00 PM with value 40, 399 is 7:39 PM with value 439.
        // The 400 lines are thus all distinct and need more space than the capped file has.
        snprintf(line, sizeof line, "\"FRI\",\"03/29/96\",\"%2d:%02d:00 PM\",\"  %3d \", 06 0000",
                 1 + i / 60 % 12, i % 60, 40 + i % 500);
        big.lines.push_back(line);
    }
    HistAdded full = AddDownload(db, big);
    EXPECT_EQ(full.result.code & 0xff, SQLITE_FULL) << full.result.message;
    EXPECT_EQ(Snapshot(db), before);
    // Lifts the cap on this same connection; left in place, it could make the last download fail
    // for want of pages.
    ASSERT_GT(Count(db, "PRAGMA max_page_count=1000000"), pages);

    // and the connection still takes a sound download
    HistAdded a = AddDownload(db, Download(ot, {2}));
    EXPECT_TRUE(a.result.ok()) << a.result.message;
    EXPECT_EQ(a.fresh, 1);
}

} // namespace
