/*
 * Runs the history command line in-process against scratch databases and checks the status, both
 * outputs and what the database holds afterwards. Dump texts are put together from a Meter by Rec,
 * Header and Dump, so their checksums match unless a test spoils one, and History runs a command
 * on them with both streams caught. Tables and Sql go to the database through SQLite itself, so
 * that a test can compare states or plant damage without the program under test. Where the import
 * time matters, a Clock object fixes the time for as long as it lives.
 */
#include "dump/dumpline.h"
#include "history/add.h"
#include "history/open.h"
#include "historycmd/listrows.h"
#include "historycmd/listtext.h"
#include "historycmd/pctime.h"
#include "historycmd/run.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "platform/home.h"
#include "support/fixture.h"
#include "support/tempdir.h"

namespace fs = std::filesystem;

namespace {

// A stored line with its checksum, as the meter of line letter letter
// gives it at index (0: the header).
std::string Summed(char letter, const std::string& text, int index)
{
    char sum[8];
    // The sum is taken over the text alone; the blank that joins the two is not in it.
    snprintf(sum, sizeof sum, "%04x", DumpSumFor(letter, text.data(), int(text.size()), index));
    return text + " " + sum;
}

// The padding blanks inside the fields go into the header as they stand and count in its checksum,
// so trimming one changes the sum.
struct Meter {
    char letter;
    const char *serial, *dateFmt, *timeFmt, *units;
};
const Meter OtMdy{'P', "OT00000001", " M.D.Y.  ", "AM/PM ", "MG/DL "};
const Meter OtMdy2{'P', "OT00000002", " M.D.Y.  ", "AM/PM ", "MG/DL "};
const Meter PrDmy{'I', "PR00000003", " D.M.Y.  ", "24:00 ", "MMOL/L"};

std::string Header(const Meter& m, int count)
{
    char text[128];
    snprintf(text, sizeof text, " %03d,\"%s\",\"ENGL.  \",\"%s\",\"%s\",\"%s\",\"000\",\"0000\"",
             count, m.serial, m.dateFmt, m.timeFmt, m.units);
    return Summed(m.letter, text, 0);
}

// A record line: date, time and reading fields as the meter writes them.
std::string Rec(const Meter& m, const char* date, const char* time, const char* reading)
{
    return Summed(m.letter,
                  std::string("\"MON\",\"") + date + "\",\"" + time + "\",\"" + reading + "\", 00",
                  1);
}

// A raw dump file as glytab writes it.
std::string Dump(const Meter& m, const std::vector<std::string>& recs, int count = -1)
{
    // The count goes into the header only. With -1 it is the number of records given; another
    // value makes a header that contradicts the file, as short.dmp does by announcing 4 records
    // and holding 1.
    std::string s = m.letter == 'I' ? "PROFILE:\r\n" : "";
    s += Header(m, count < 0 ? int(recs.size()) : count) + "\r\n";
    for (const std::string& r : recs)
        s += r + "\r\n";
    return s;
}

// Runs glytab-history with these arguments (after the program's name).
struct Ran {
    int status;
    std::string out, err;
};

Ran History(std::vector<std::string> args)
{
    // The name has to go in before argv is filled: an insert may move the strings, and pointers
    // taken earlier would dangle. Taking args by value gives writable characters and leaves the
    // caller's list alone.
    args.insert(args.begin(), "glytab-history");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    char *o = nullptr, *e = nullptr;
    size_t on = 0, en = 0;
    FILE* out = open_memstream(&o, &on);
    FILE* err = open_memstream(&e, &en);
    Ran r;
    // The closing null is part of the vector but not of the argument count, hence the minus one.
    r.status = RunHistory(int(argv.size() - 1), argv.data(), out, err);
    // The buffer address and length are settled only once a memory stream is flushed or closed, so
    // both are closed before the text is copied out. The buffers belong to the caller and are
    // freed here.
    fclose(out);
    fclose(err);
    r.out.assign(o, on);
    r.err.assign(e, en);
    free(o);
    free(e);
    return r;
}

int64_t FixedNow() { return 851530509; } // 1996-12-25 16:15:09 UTC

// Everything the history holds, as one text.
std::string Tables(const std::string& db)
{
    sqlite3* h = nullptr;
    EXPECT_EQ(sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    std::string s;
    // No order is asked for, so the rows come as SQLite scans them. That is enough for comparing
    // one database with itself before and after a command, which is what the callers do.
    for (const char* t : {"meters", "downloads", "records", "download_records"}) {
        std::string sql = std::string("SELECT * FROM ") + t;
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr), SQLITE_OK);
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                const unsigned char* v = sqlite3_column_text(st, c);
                // SQLite returns a null pointer for a NULL column, and a string can't be made from
                // that, so the word NULL stands in. The text is copied at once because the next
                // step or the finalize ends the pointer's life.
                s += (v ? reinterpret_cast<const char*>(v) : "NULL") + std::string("|");
            }
            s += "\n";
        }
        sqlite3_finalize(st);
        // The mark closes each table, even an empty one, so a row can't seem to belong to the
        // table next to it.
        s += "--\n";
    }
    sqlite3_close(h);
    return s;
}

void Sql(const std::string& db, const char* sql)
{
    sqlite3* h = nullptr;
    // sqlite3_open would make a missing file, so callers name a database that exists. A failure
    // here leaves this helper only, and the test goes on.
    ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(h, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
    sqlite3_close(h);
}

// The destructor also runs when an ASSERT leaves a test early, so FixedNow does not stay set for
// the tests that follow.
struct Clock {
    Clock() { SetHistoryClock(FixedNow); }
    ~Clock() { SetHistoryClock(nullptr); }
};

// The fixture dumps, imported in this order into one history, against
// what the import prints and its status.
struct Fixture {
    const char* name;
    std::string bytes;
    const char* out; // the line on stdout, "" for none
    // Pieces that must each be found on stderr, with the scratch folder's path put in front. An
    // empty list means that stderr must stay empty.
    std::vector<std::string> err;
    int status;
};

std::vector<Fixture> Fixtures()
{
    const Meter& a = OtMdy;
    std::string d1 = Rec(a, "03/01/96", " 8:00:00 AM", "  120 ");
    std::string d2 = Rec(a, "03/02/96", " 8:00:00 AM", "  134 ");
    std::string d3 = Rec(a, "03/03/96", " 9:30:00 PM", " HIGH ");
    std::string d4 = Rec(a, "03/04/96", "12:05:00 PM", "  ??? ");
    std::string d5 = Rec(a, "03/05/96", " 7:00:00 AM", "   98 ");
    std::string d6 = Rec(a, "03/06/96", " 7:00:00 AM", "  101 ");
    std::string bad = d2;
    // Only the last digit of the checksum changes: a 0 becomes 1 and anything else becomes 0, so
    // the result differs from d2 whatever the sum was. The record text itself stays whole.
    bad[bad.size() - 1] = bad.back() == '0' ? '1' : '0';
    const Meter& p = PrDmy;
    // The later day stands first in the dump, yet the meters listing has to give 1996-03-29 as the
    // first date and 1996-03-30 as the last. The first two records share date and time and differ
    // in the reading field, and both count as new.
    std::vector<std::string> pr = {
        Rec(p, "30/03/96", "08:25:00   ", "MM 7.4 "),
        Rec(p, "30/03/96", "08:25:00   ", "I  2.5 "),
        Rec(p, "29/03/96", "22:10:00   ", "  12.3?"),
    };
    // the meter's reply saved by a terminal program: LF line ends, the
    // command echoed before it, each line with its letter, a prompt after
    std::string wire = "DMP\n";
    wire += "P" + Header(a, 3) + "\n"; // the stored header keeps the blank
    for (std::string l : {d1, d2, d3})
        wire += "P " + l + "\n";
    wire += "OK\n";
    std::string prNoMark = Header(p, 1) + "\r\n" + pr[0] + "\r\n";
    // The new counts depend on the order. ot_mdy.dmp brings d1 to d3 and overlap.dmp adds d4.
    // repeat.dmp holds d4 twice: one is known, the second counts as new, and with d5 that makes 2.
    // bad_sum.dmp loses its spoiled line, the third of the file after the header and d6, and adds
    // d6 alone. So OT00000001 ends with 3 + 1 + 2 + 1 = 7 readings, the number the meters listing
    // must show. same.dmp has the same records from another serial, and there all 3 are new.
    return {
        {"ot_mdy.dmp", Dump(a, {d1, d2, d3}), "ot_mdy.dmp: 3 records, 3 new", {}, 0},
        {"overlap.dmp", Dump(a, {d2, d3, d4}), "overlap.dmp: 3 records, 1 new", {}, 0},
        {"repeat.dmp", Dump(a, {d4, d4, d5}), "repeat.dmp: 3 records, 2 new", {}, 0},
        {"pr_dmy.dmp", Dump(p, pr), "pr_dmy.dmp: 3 records, 3 new", {}, 0},
        {"same.dmp", Dump(OtMdy2, {d1, d2, d3}), "same.dmp: 3 records, 3 new", {}, 0},
        {"bad_sum.dmp",
         Dump(a, {d6, bad, d1}),
         "bad_sum.dmp: 2 records, 1 new",
         {"bad_sum.dmp:3: checksum doesn't match: Computed", "bad_sum.dmp: 1 line left out"},
         1},
        {"short.dmp",
         Dump(a, {d6}, 4),
         "short.dmp: 1 records, 0 new",
         {"short.dmp: dump length incorrect: 4 records expected, 1 in the file"},
         1},
        {"no_header.dmp",
         "TTL:nothing\r\nPROFILE:\r\n",
         "",
         {"no_header.dmp: no dump header line"},
         2},
        {"picture.dmp", "\x89PNG\r\n\x1a\n", "", {"picture.dmp: no dump header line"}, 2},
        {"wire.txt", wire, "wire.txt: 3 records, 0 new", {}, 0},
        {"pr_no_mark.dmp", prNoMark, "pr_no_mark.dmp: 1 records, 0 new", {}, 0},
    };
}

TEST(HistoryImport, FixturesAgainstTheCountsAndTheLists)
{
    TempDir tmp("glytab-hcli");
    Clock clock;
    std::string db = tmp / "h.sqlite";
    std::vector<std::string> all = {"--db", db, "import", "--tz", "UTC"};
    std::vector<std::string> names;
    // One database takes the files one by one, since the expected counts build on each other. The
    // paths are collected so that the whole batch can be imported again at the end.
    for (const Fixture& f : Fixtures()) {
        std::string file = tmp / f.name;
        PutFile(file, f.bytes);
        names.push_back(file);
        Ran r = History({"--db", db, "import", "--tz", "UTC", file});
        std::string out = *f.out ? tmp / (std::string(f.out) + "\n") : "";
        EXPECT_EQ(r.out, out) << f.name;
        EXPECT_EQ(r.status, f.status) << f.name << "\n" << r.err;
        for (const std::string& e : f.err)
            EXPECT_NE(r.err.find("glytab-history: " + tmp / e), std::string::npos) << f.name << "\n"
                                                                                   << r.err;
        if (f.err.empty()) {
            EXPECT_EQ(r.err, "") << f.name;
        }
    }

    Ran m = History({"--db", db, "meters"});
    EXPECT_EQ(m.status, 0);
    // imports only: no person, no download, no clock read
    EXPECT_EQ(m.out,
              "OT00000001\tonetouch\tmg/dL\t7\t1996-03-01\t1996-03-06\tunassigned\t-\t-\t-\n"
              "PR00000003\tprofile\tmmol/L\t3\t1996-03-29\t1996-03-30\tunassigned\t-\t-\t-\n"
              "OT00000002\tonetouch\tmg/dL\t3\t1996-03-01\t1996-03-03\tunassigned\t-\t-\t-\n");

    Ran d = History({"--db", db, "downloads", "--meter", "PR00000003"});
    EXPECT_EQ(d.status, 0);
    std::string t = "1996-12-25T16:15:09+00:00\tPR00000003\t";
    // A file with nothing new still gets its own row. The two numbers are the records held and the
    // new ones, so pr_no_mark.dmp shows 1 and 0. The last field is a dash because a file import
    // has no clock reading.
    EXPECT_EQ(d.out,
              t + tmp / "pr_dmy.dmp" + "\t3\t3\t-\n" + t + tmp / "pr_no_mark.dmp" + "\t1\t0\t-\n");
    EXPECT_EQ(History({"--db", db, "check"}).out,
              "ok, schema version " + std::to_string(HistorySchema) + "\n");

    // everything again, at once: the history does not change
    std::string before = Tables(db);
    all.insert(all.end(), names.begin(), names.end());
    Ran again = History(all);
    // The batch is expected to end with 2, as no_header.dmp and picture.dmp do on their own, even
    // though other files in it are accepted and reported as usual.
    EXPECT_EQ(again.status, 2);
    EXPECT_NE(again.out.find("ot_mdy.dmp: 3 records, 0 new (imported before)\n"), std::string::npos)
        << again.out;
    EXPECT_EQ(Tables(db), before);
}

TEST(HistoryImport, StoredAsGlytabStoresTheMetersLines)
{
    TempDir tmp("glytab-hcli");
    std::string db = tmp / "h.sqlite";
    std::string rec = Rec(OtMdy, "03/01/96", " 8:00:00 AM", "  120 ");
    PutFile(tmp / "wire.txt", "P" + Header(OtMdy, 1) + "\nP " + rec + "\n");
    ASSERT_EQ(History({"--db", db, "import", tmp / "wire.txt"}).status, 0);
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    // The two tables are joined without a condition, which gives a single row because the database
    // holds one download and one record.
    ASSERT_EQ(sqlite3_prepare_v2(h, "SELECT d.header, r.line, d.sha256 FROM downloads d, records r",
                                 -1, &st, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    // Header begins with a blank, so a match shows that the P alone was taken off the header line,
    // while the record line lost both the P and the blank after it.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))),
              Header(OtMdy, 1));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))), rec);
    // A SHA-256 sum has 32 bytes, which makes 64 characters when written as hex digits.
    EXPECT_EQ(sqlite3_column_bytes(st, 2), 64);
    sqlite3_finalize(st);
    sqlite3_close(h);
}

TEST(HistoryImport, BadUsageAndUnreadableFiles)
{
    TempDir tmp("glytab-hcli");
    std::string db = tmp / "h.sqlite";
    PutFile(tmp / "a.dmp", Dump(OtMdy, {Rec(OtMdy, "03/01/96", " 8:00:00 AM", "  120 ")}));
    // no writer ever opens it: reading it would wait for ever
    ASSERT_EQ(mkfifo((tmp / "fifo").c_str(), 0600), 0);
    // a usage error is its problem and where the usage is, in two lines
    const bool usage = true;
    // The rows share one database and their order counts. The missing.dmp row also names a.dmp,
    // which goes in, so the later NOSUCH row has a history to look in; without one a reading
    // command ends with 3, not 2. The /dev/zero row, like the FIFO, must be refused before it is
    // read, as reading it would never come to an end.
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* err;
        bool usage = false;
    } cases[] = {
        {{"import"}, 2, "no file given", usage},
        {{"import", "--tz"}, 2, "--tz needs a zone", usage},
        {{"import", "--tz", "Nowhere/Atlantis", tmp / "a.dmp"}, 2, "unknown time zone"},
        {{"import", "--bogus", tmp / "a.dmp"}, 2, "unknown option", usage},
        {{"import", tmp / "missing.dmp", tmp / "a.dmp"}, 2, "missing.dmp: can't open"},
        {{"import", tmp.path.string()}, 2, "a folder, not a file"},
        {{"import", "/dev/zero"}, 2, "/dev/zero: a device, not a regular file"},
        {{"import", tmp / "fifo"}, 2, "fifo: a FIFO, not a regular file"},
        {{"frobnicate"}, 2, "unknown command", usage},
        {{"--bogus", "meters"}, 2, "unknown option --bogus", usage},
        {{"meters", "x"}, 2, "no arguments", usage},
        {{"check", "x"}, 2, "no arguments", usage},
        {{"downloads", "--meter"}, 2, "--meter needs", usage},
        {{"downloads", "--meter", "NOSUCH"}, 2, "no meter NOSUCH in the history"},
        {{"export", "--csv", "--bogus"}, 2, "export: ", usage},
        {{"dump", "-o", "x.dmp"}, 2, "dump: no meter given", usage},
        {{"upload"}, 2, "upload: --url is needed", usage},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--db", db};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Ran r = History(args);
        EXPECT_EQ(r.status, c.status) << c.args[0] << " " << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        // The full usage text must not appear on stderr for any of these; a usage error only
        // points to --help.
        EXPECT_EQ(r.err.find("usage:"), std::string::npos) << r.err;
        if (c.usage) {
            EXPECT_EQ(r.err.find("glytab-history: "), 0u) << r.err;
            size_t nl = r.err.find('\n');
            // Should there be no line end, find gives npos and npos + 1 wraps to 0. The whole text
            // is then compared and the check fails, where a plain out-of-range start would throw.
            EXPECT_EQ(r.err.substr(nl + 1), "Try 'glytab-history --help'\n") << r.err;
        }
    }
    // Here argv holds the program's name alone, the least a command line can be.
    Ran none = History({});
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.err, "glytab-history: no command given\nTry 'glytab-history --help'\n");
    // the file that could be read went in all the same
    EXPECT_NE(History({"--db", db, "meters"}).out.find("OT00000001\t"), std::string::npos);
}

TEST(HistoryImport, ImportTimeInTheZoneGiven)
{
    TempDir tmp("glytab-hcli");
    Clock clock;
    std::string db = tmp / "h.sqlite";
    // One moment seen from three zones. For St. John's the offset has minutes of its own: 16:15:09
    // less 3 hours 30 is 12:45:09.
    struct Case {
        const char* zone;
        const char* time;
    } cases[] = {
        {"UTC", "1996-12-25T16:15:09+00:00"},
        {"Europe/Berlin", "1996-12-25T17:15:09+01:00"},
        {"America/St_Johns", "1996-12-25T12:45:09-03:30"},
    };
    // The value is copied because the pointer getenv gives may not survive a change of the
    // environment. TZ belongs to the whole process, so an import that left its own zone there
    // would shift local times in whatever runs next.
    const char* tz = getenv("TZ");
    std::string tzWas = tz ? tz : "(unset)";
    int n = 0;
    for (const Case& c : cases) {
        // n is counted up here, before the text is made, so f0.dmp ends in one blank, f1.dmp in
        // two and f2.dmp in three. The record is the same in all of them.
        std::string f = tmp / ("f" + std::to_string(n++) + ".dmp");
        // different bytes each: a file imported before adds no row
        PutFile(f, Dump(OtMdy, {Rec(OtMdy, "03/01/96", " 8:00:00 AM", "  120 ")}) + "\r\n" +
                       std::string(size_t(n), ' '));
        ASSERT_EQ(History({"--db", db, "import", "--tz", c.zone, f}).status, 0);
        std::string out = History({"--db", db, "downloads"}).out;
        EXPECT_NE(out.find(std::string(c.time) + "\tOT00000001\t" + f), std::string::npos) << out;
    }
    tz = getenv("TZ");
    EXPECT_EQ(tz ? tz : "(unset)", tzWas);
}

TEST(HistoryDownloads, ClockOffsetShown)
{
    // The sign stands once in front and the parts come from the size of the offset. 192 is 3
    // minutes 12 seconds either way. In the last row 10227 whole days come off first, and the 3605
    // seconds left over give 01:00:05; one second short of a day still shows no day part.
    struct Case {
        int64_t seconds;
        const char* text;
    } cases[] = {
        {0, "+00:00:00"},
        {192, "+00:03:12"},
        {-192, "-00:03:12"},
        {86399, "+23:59:59"},
        {-(10227LL * 86400 + 3600 + 5), "-10227d 01:00:05"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OffsetText(c.seconds), c.text) << c.seconds;

    TempDir tmp("glytab-hcli");
    std::string db = tmp / "h.sqlite";
    {
        // The inner block ends the life of this Db before the command below opens the same file.
        Db h;
        ASSERT_TRUE(OpenHistory(h, db).ok());
        HistDownload d;
        d.header = Header(OtMdy, 1);
        d.lines = {Rec(OtMdy, "03/01/96", " 8:00:00 AM", "  120 ")};
        d.pcTime = "2026-12-25T17:05:09+01:00";
        d.hasClock = true;
        d.meterClock = "F \"FRI\",\"12/25/26\",\"17:01:57   \"";
        // The offset is the PC's time less the meter's: 17:05:09 less 17:01:57 is 3 minutes 12
        // seconds, or 192, and the listing shows it as +00:03:12.
        d.clockOffset = 192;
        ASSERT_TRUE(AddDownload(h, d).result.ok());
    }
    EXPECT_EQ(History({"--db", db, "downloads"}).out,
              "2026-12-25T17:05:09+01:00\tOT00000001\tdownload\t1\t1\t+00:03:12\n");
}

TEST(HistoryCheck, SoundAndUnsound)
{
    TempDir tmp("glytab-hcli");
    std::string db = tmp / "h.sqlite";
    PutFile(tmp / "a.dmp", Dump(OtMdy, {Rec(OtMdy, "03/01/96", " 8:00:00 AM", "  120 "),
                                        Rec(OtMdy, "03/02/96", " 8:00:00 AM", "  121 ")}));
    ASSERT_EQ(History({"--db", db, "import", tmp / "a.dmp"}).status, 0);
    Ran ok = History({"--db", db, "check"});
    EXPECT_EQ(ok.status, 0);
    EXPECT_EQ(ok.out, "ok, schema version " + std::to_string(HistorySchema) + "\n");
    EXPECT_EQ(ok.err, "");
    // readable by others: said on stderr, still sound
    fs::permissions(db, fs::perms::group_read | fs::perms::others_read, fs::perm_options::add);
    // The 644 in the message is read and write for the owner plus the two read bits just added, so
    // this also relies on the import having given others no access.
    Ran open = History({"--db", db, "check"});
    EXPECT_EQ(open.status, 0);
    EXPECT_EQ(open.out, ok.out);
    EXPECT_NE(open.err.find("h.sqlite may be read by others (mode 644): chmod go-rwx"),
              std::string::npos)
        << open.err;
    // The bits come off again before the copies are made, because copy_file takes over the file's
    // mode and the warning would turn up in the runs below.
    fs::permissions(db, fs::perms::group_read | fs::perms::others_read, fs::perm_options::remove);
    // The ids are known because the database holds one import: download 1 with record 1 (reading
    // 120) and record 2 (reading 121). The first statement leaves 1 link where the download counts
    // 2, the second claims 3 uses of a record linked once, and the third links to record 99, which
    // isn't there. The others change stored text without its checksum; the last puts an escape
    // character in place of a checksum digit.
    struct Case {
        const char* damage;
        const char* problem;
    } cases[] = {
        {"DELETE FROM download_records WHERE record_id = 2", "holds 1 records, not its 2"},
        {"UPDATE records SET times = 3 WHERE id = 1", "is kept 3 times"},
        {"INSERT INTO download_records VALUES (1, 99, 1)", "refers to a missing row of records"},
        // one byte of a stored line changed: the reading no longer the meter's
        {"UPDATE records SET line = replace(line, '121', '124') WHERE id = 2",
         "record 2's line: checksum doesn't match"},
        {"UPDATE downloads SET header = replace(header, 'ENGL.', 'ENGL,')",
         "download 1's line: checksum doesn't match"},
        // a damaged checksum is shown, not sent to the terminal
        {"UPDATE records SET line = substr(line, 1, length(line) - 1) || char(27) WHERE id = 1",
         "record 1's line: checksum doesn't match"},
    };
    // The reading is one the history doesn't have, so an import that went ahead in spite of the
    // damage would change the tables and be noticed.
    PutFile(tmp / "b.dmp", Dump(OtMdy, {Rec(OtMdy, "03/03/96", " 8:00:00 AM", "  122 ")}));
    for (const Case& c : cases) {
        std::string copy = tmp / "copy.sqlite";
        // Each case starts from a new copy of the sound database, so damage doesn't add up and
        // each problem found comes from its own statement.
        fs::copy_file(db, copy, fs::copy_options::overwrite_existing);
        Sql(copy, c.damage);
        Ran r = History({"--db", copy, "check"});
        EXPECT_EQ(r.status, 3) << c.damage;
        EXPECT_NE(r.out.find(c.problem), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(", schema version " + std::to_string(HistorySchema) + "\n"),
                  std::string::npos)
            << r.out;
        EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r.out;
        // a history that fails its check takes no more readings
        std::string before = Tables(copy);
        // The state to compare with was taken after the damage: the refused import must neither
        // add to it nor mend it.
        Ran in = History({"--db", copy, "import", tmp / "b.dmp"});
        EXPECT_EQ(in.status, 3) << c.damage;
        EXPECT_NE(in.err.find("fails its check"), std::string::npos) << in.err;
        EXPECT_EQ(in.out, "");
        EXPECT_EQ(Tables(copy), before) << c.damage;
    }
}

TEST(HistoryOpen, DatabasesThatCannotBeUsedStayAsTheyWere)
{
    TempDir tmp("glytab-hcli");
    PutFile(tmp / "a.dmp", Dump(OtMdy, {Rec(OtMdy, "03/01/96", " 8:00:00 AM", "  120 ")}));
    std::string text = tmp / "notes.txt";
    PutFile(text, "these are my notes, not a database\n");
    std::string newer = tmp / "newer.sqlite";
    ASSERT_EQ(History({"--db", newer, "import", tmp / "a.dmp"}).status, 0);
    // The file is a real history in all but its version number, so the version alone must be the
    // reason for the refusal.
    Sql(newer, "PRAGMA user_version=99");
    struct Case {
        std::string file;
        std::string why;
    } cases[] = {
        {text, "notes.txt: not a history database\n"},
        {newer, "newer.sqlite: the history's schema version 99 is newer than this program's (" +
                    std::to_string(HistorySchema) + ")\n"},
    };
    for (const Case& c : cases) {
        std::string bytes = FileBytes(c.file);
        for (const char* cmd : {"import", "check", "meters"}) {
            // Only import takes a file. For check and meters the command is run again without it,
            // and the result of that second run is the one that counts.
            Ran r = History({"--db", c.file, cmd, tmp / "a.dmp"});
            if (std::string(cmd) != "import")
                r = History({"--db", c.file, cmd});
            EXPECT_EQ(r.status, 3) << cmd << " " << r.err;
            // why begins with the file's name, so the folder is cut from the path and put in
            // front. Comparing the whole of stderr also makes sure that nothing else is said.
            EXPECT_EQ(r.err, "glytab-history: " + c.file.substr(0, c.file.rfind('/') + 1) + c.why)
                << cmd;
            EXPECT_EQ(r.out, "");
        }
        EXPECT_EQ(FileBytes(c.file), bytes) << c.file;
    }
}

// A missing or empty file is no history for a command that only reads: it
// is refused and not made; an import that adds nothing leaves no file.
TEST(HistoryOpen, ReadCommandsRefuseAMissingHistory)
{
    TempDir tmp("glytab-hcli");
    PutFile(tmp / "empty.sqlite", "");
    PutFile(tmp / "none.dmp", "TTL:nothing\r\n");
    for (const char* name : {"typo.sqlite", "empty.sqlite"}) {
        std::string db = tmp / name;
        bool empty = std::string(name) == "empty.sqlite";
        std::vector<std::vector<std::string>> reads = {
            {"check"},
            {"meters"},
            {"downloads"},
            {"export", "--csv"},
            {"dump", "--meter", "OT00000001", "-o", tmp / "x.dmp"},
            {"upload", "--url", "https://ns.example", "--dry-run"},
        };
        for (std::vector<std::string> args : reads) {
            SCOPED_TRACE(std::string(name) + " " + args[0]);
            args.insert(args.begin(), {"--db", db});
            Ran r = History(args);
            EXPECT_EQ(r.status, 3);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, "glytab-history: " + db + ": no history there; 'glytab-history --db " +
                                 db + " import FILE...' makes one of dump files\n");
            // For typo.sqlite this must be false, as looking must not make the file. empty.sqlite
            // was there before the command and has to be there still.
            EXPECT_EQ(fs::exists(db), empty);
        }
    }
    // made, then nothing went in: no history is left behind
    std::string db = tmp / "new.sqlite";
    // Two ways of adding nothing: a file without a dump header, and no file named at all.
    EXPECT_EQ(History({"--db", db, "import", tmp / "none.dmp"}).status, 2);
    EXPECT_EQ(History({"--db", db, "import"}).status, 2);
    // The empty ending is the database itself; -wal and -shm are the files SQLite keeps beside it
    // in write-ahead mode.
    for (const char* end : {"", "-wal", "-shm"})
        EXPECT_FALSE(fs::exists(db + end)) << end;
}

// Output that cannot be written gives status 1 and says so; the history
// keeps what was imported.
TEST(HistoryOutput, AFailedWriteIsTold)
{
    TempDir tmp("glytab-hcli");
    std::string db = tmp / "h.sqlite";
    PutFile(tmp / "a.dmp", Dump(OtMdy, {Rec(OtMdy, "03/01/96", " 8:00:00 AM", "  120 ")}));
    ASSERT_EQ(History({"--db", db, "import", tmp / "a.dmp"}).status, 0);
    // A second reading, so that the count of 2 at the end of the test can only come from the
    // import whose report could not be written.
    PutFile(tmp / "b.dmp", Dump(OtMdy, {Rec(OtMdy, "03/02/96", " 8:00:00 AM", "  121 ")}));
    std::vector<std::vector<std::string>> cases = {
        {"import", tmp / "b.dmp"}, {"meters"}, {"downloads"}, {"check"}, {"export", "--csv"},
    };
    for (std::vector<std::string> args : cases) {
        SCOPED_TRACE(args[0]);
        args.insert(args.begin(), {"glytab-history", "--db", db});
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        // Writes to /dev/full fail for want of space. Output this short can wait in the stream's
        // buffer, so the failure may show only when it is flushed, and the program has to learn of
        // it before it returns its status.
        FILE* full = fopen("/dev/full", "w");
        ASSERT_NE(full, nullptr);
        char* e = nullptr;
        size_t en = 0;
        FILE* err = open_memstream(&e, &en);
        // No closing null is added to argv here, so its size is the argument count as it stands.
        int status = RunHistory(int(argv.size()), argv.data(), full, err);
        fclose(full);
        fclose(err);
        std::string said(e, en);
        free(e);
        EXPECT_EQ(status, 1);
        EXPECT_NE(said.find("glytab-history: error writing the output\n"), std::string::npos)
            << said;
    }
    EXPECT_NE(History({"--db", db, "meters"}).out.find("OT00000001\tonetouch\tmg/dL\t2\t"),
              std::string::npos);
}

// The listings: a tab, line end or backslash in a field is escaped, so a
// line is still one row of six fields; --json gives the same rows; a
// terminal gets a header line.
TEST(HistoryDownloads, FieldsEscapedJsonAndHeader)
{
    TempDir tmp("glytab-hcli");
    Clock clock;
    std::string db = tmp / "h.sqlite";
    // The name holds a real tab, a real line end and one backslash. In shown each of them is two
    // characters, such as a backslash and a t, so the row keeps its fields and stays on one line.
    std::string odd = tmp / "a\tb\nc\\d.dmp";
    PutFile(odd, Dump(OtMdy, {Rec(OtMdy, "03/01/96", " 8:00:00 AM", "  120 ")}));
    ASSERT_EQ(History({"--db", db, "import", "--tz", "UTC", odd}).status, 0);
    std::string shown = tmp / "a\\tb\\nc\\\\d.dmp";
    std::string t = "1996-12-25T16:15:09+00:00";
    struct Case {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"downloads"}, t + "\tOT00000001\t" + shown + "\t1\t1\t-\n"},
        {{"downloads", "--json"},
         "[\n{\"time\":\"" + t + "\",\"serial\":\"OT00000001\",\"source\":\"file\",\"file\":\"" +
             tmp / "a\\tb\\nc\\\\d.dmp" + "\",\"records\":1,\"new\":1,\"clock_offset\":null}\n]\n"},
        {{"meters", "--json"},
         "[\n{\"serial\":\"OT00000001\",\"model\":\"onetouch\",\"units\":\"mg/dL\","
         "\"readings\":1,\"first\":\"1996-03-01\",\"last\":\"1996-03-01\",\"person\":null,"
         "\"last_download\":null,\"clock_offset\":null,\"clock_error\":null,\"drift_per_30_days\":"
         "null,"
         "\"clock_warning\":false}\n]\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--db", db};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Ran r = History(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
    }
    EXPECT_EQ(TsvField("x\ty\r\n\\"), "x\\ty\\r\\n\\\\");
    EXPECT_EQ(JsonString("\"\\\x01\xc3\xa9\xe9"), "\"\\\"\\\\\\u0001\xc3\xa9\\u00e9\"");
    // Fields left at their defaults: no readings shows as 0, missing dates as dashes and no person
    // as unassigned. The meter's own units text, with its padding, turns into mg/dL.
    HistMeterRow tabbed;
    tabbed.serial = "OT\t1";
    tabbed.model = "onetouch";
    tabbed.units = "MG/DL ";
    EXPECT_EQ(MeterLine(tabbed), "OT\\t1\tonetouch\tmg/dL\t0\t-\t-\tunassigned\t-\t-\t-\n");

    // on a terminal the fields are named first
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    termios raw{};
    tcgetattr(slave, &raw);
    // Without raw mode the terminal would turn each LF into CR LF, and the header line read back
    // would not match.
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);
    for (const char* cmd : {"meters", "downloads"}) {
        std::vector<std::string> args = {"glytab-history", "--db", db, cmd};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        // fclose closes the descriptor it was given, so the stream gets a duplicate. slave itself
        // stays open for the next command and keeps the terminal alive until the output is read.
        FILE* term = fdopen(dup(slave), "w");
        ASSERT_NE(term, nullptr);
        EXPECT_EQ(RunHistory(int(argv.size()), argv.data(), term, stderr), 0);
        fclose(term);
        char buf[512];
        ssize_t n = read(master, buf, sizeof buf);
        // A failed read gives -1, which is taken as no text, so the comparison fails instead of
        // building a string of a huge length.
        std::string got(buf, n > 0 ? size_t(n) : 0);
        EXPECT_EQ(
            got.substr(0, got.find('\n') + 1),
            std::string(cmd) == "meters"
                ? "serial\tmodel\tunits\treadings\tfirst\tlast\tperson\tdownloaded\tclock\tdrift\n"
                : "time\tserial\tfile\trecords\tnew\tclock\n")
            << got;
    }
    close(slave);
    close(master);
}

// --help names every option the manual page's synopsis gives.
TEST(HistoryHelp, AgreesWithTheManual)
{
    std::string man = FileBytes(std::string(GLYTAB_SOURCE_DIR) + "/man/glytab-history.1");
    ASSERT_FALSE(man.empty());
    std::string synopsis = man.substr(0, man.find(".SH DESCRIPTION"));
    std::string help = History({"--help"}).out;
    size_t at = 0;
    int options = 0;
    // The manual page writes a hyphen as \-, so an option starts with \-\- there. It runs up to a
    // blank, line end, bar or quote, and the inner loop then turns each \- into a plain hyphen
    // before the help text is searched. The next search begins where the option ended.
    while ((at = synopsis.find("\\-\\-", at)) != std::string::npos) {
        size_t end = synopsis.find_first_of(" \n|\"", at);
        std::string opt = synopsis.substr(at, end - at);
        for (size_t k; (k = opt.find("\\-")) != std::string::npos;)
            opt.replace(k, 2, "-");
        EXPECT_NE(help.find(opt), std::string::npos) << opt;
        ++options;
        at = end;
    }
    // If the page were written differently and the loop found nothing, the test would pass without
    // having compared anything; this minimum prevents that.
    EXPECT_GT(options, 15);
    for (const char* opt : {"--timeout SECONDS", "--cacert FILE", "--meter-time", "-o FILE"})
        EXPECT_NE(help.find(opt), std::string::npos) << opt;
}

// With HOME unset the account's home folder stands in.
TEST(HistoryPlace, HomeFromTheAccountWhenUnset)
{
    const passwd* pw = getpwuid(getuid());
    ASSERT_NE(pw, nullptr);
    // Null stands for HOME unset and the empty text for HOME set to nothing; both must give the
    // account's folder, while a folder that is given comes back unchanged.
    EXPECT_EQ(HomeFolder(nullptr), pw->pw_dir);
    EXPECT_EQ(HomeFolder(""), pw->pw_dir);
    EXPECT_EQ(HomeFolder("/home/someone"), "/home/someone");
}

} // namespace
