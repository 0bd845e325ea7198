// Downloads from the simulated meter archived by the dump menu: what a
// verified one leaves in the history (records, new count, the meter's
// clock and its offset), what an unverified one or GLYTAB_HISTORY=off
// leaves (nothing), and the message when the history refuses.
#include <cstdlib>
#include <string>

#include "base/exitprog.h"
#include "dump/buffer.h"
#include "history/db.h"
#include "menus/archive.h"
#include "menus/dumpmenu.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "support/scen.h"
#include "base/settings.h"

namespace {

using ArchiveTest = DumpScen;

void Menu(const HistPlace& place)
{
    try {
        DumpMenu(place);
    } catch (const ScriptEnd&) {
    }
}

HistPlace FileAt(const std::string& path) { return HistoryPlace(path.c_str(), nullptr, nullptr); }

// One value of the history at path (opened as the program opens it).
std::string Query(const std::string& path, const char* sql)
{
    Db db;
    DbResult r = OpenHistory(db, path);
    if (!r.ok())
        return "error: " + r.message;
    Stmt st;
    r = st.Prepare(db, sql);
    if (r.ok())
        r = st.Step();
    if (!r.ok() || r.code != 100) // SQLITE_ROW
        return "error: " + r.message;
    return st.IsNull(0) ? "NULL" : st.Text(0);
}

// The buffer as a raw dump file holds it.
std::string DosText()
{
    std::string out;
    for (int i = 0; i < DumpBuffer.Count; ++i)
        out += std::string(DumpBuffer.Lines[i]) + "\r\n";
    return out;
}

// The meter's clock set d seconds behind the PC's.
void ClockBehind(MeterSim* m, int d)
{
    time_t t = ClkTime() - d;
    struct tm tm;
    gmtime_r(&t, &tm); // the tests' zone is UTC
    SimSetClock(*m,
                {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                 tm.tm_wday},
                ClkNowUs());
}

TEST_F(ArchiveTest, VerifiedDownloadArchivedWithTheClock)
{
    const struct {
        const char* what;
        int model;
        int behind; // the meter's clock behind the PC's, in seconds
    } cases[] = {
        {"One Touch II, 25 minutes slow", SimOneTouch, 1500},
        {"Profile, two days fast", SimProfile, -2 * 86400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        std::string db = dir + "/" + std::to_string(c.model) + ".sqlite";
        remove("glytab.dmp");
        MeterSim* m = SimAttach(0, c.model);
        ClockBehind(m, c.behind);
        TestKeys("F\r");
        Menu(FileAt(db));
        ASSERT_GT(DumpBuffer.Count, 10);
        std::string records = std::to_string(DumpBuffer.Count - 1);
        EXPECT_EQ(m->cmdLog.back(), "DMF"); // right after the dump
        EXPECT_EQ(Query(db, "SELECT count(*) FROM downloads"), "1");
        EXPECT_EQ(Query(db, "SELECT record_count FROM downloads"), records);
        EXPECT_EQ(Query(db, "SELECT new_count FROM downloads"), records);
        EXPECT_EQ(Query(db, "SELECT sum(times) FROM records"), records);
        EXPECT_EQ(Query(db, "SELECT source FROM downloads"), "download");
        EXPECT_EQ(Query(db, "SELECT header FROM downloads"), DumpBuffer.Lines[0]);
        EXPECT_EQ(Query(db, "SELECT model FROM meters"),
                  c.model == SimProfile ? "profile" : "onetouch");
        int64_t off = atoll(Query(db, "SELECT clock_offset FROM downloads").c_str());
        EXPECT_NEAR(double(off), double(c.behind), 1.0);
        EXPECT_EQ(Query(db, "SELECT substr(meter_clock, 1, 3) FROM downloads"), "F \"");
        std::string pc = Query(db, "SELECT pc_time FROM downloads");
        EXPECT_EQ(pc.substr(0, 15), "1996-03-30T08:2") << pc;
        EXPECT_EQ(pc.substr(19), "+00:00") << pc;
        // the file written as ever (a Profile's with its mark line first)
        EXPECT_NE(ReadAll("glytab.dmp").find(DosText()), std::string::npos);

        // The same meter again: a second download, nothing new.
        TestKeys("EF\r ");
        Menu(FileAt(db));
        EXPECT_EQ(Query(db, "SELECT count(*) FROM downloads"), "2");
        EXPECT_EQ(Query(db, "SELECT new_count FROM downloads ORDER BY id DESC LIMIT 1"), "0");
        EXPECT_EQ(Query(db, "SELECT sum(times) FROM records"), records);
    }
}

// The place from the environment: its folder made, the file in it.
TEST_F(ArchiveTest, DefaultPlaceMadeOnFirstDownload)
{
    std::string xdg = dir + "/data";
    SimAttach(0, SimOneTouch);
    TestKeys("F\r");
    Menu(HistoryPlace(nullptr, xdg.c_str(), nullptr));
    EXPECT_EQ(Query(xdg + "/glytab/history.sqlite", "SELECT count(*) FROM records"), "49");
}

// ESC while the clock is awaited: the download is archived without it.
TEST_F(ArchiveTest, ClockReadBrokenByEsc)
{
    std::string db = dir + "/h.sqlite";
    MeterSim* m = SimAttach(0, SimOneTouch);
    bool pressed = false;
    TestOnIdle([&] {
        if (!pressed && !m->cmdLog.empty() && m->cmdLog.back() == "DMF") {
            m->tx.clear(); // its reply never comes
            TestKeys("\x1b");
            pressed = true;
        }
    });
    TestKeys("F\r");
    Menu(FileAt(db));
    TestOnIdle(nullptr);
    EXPECT_TRUE(pressed);
    EXPECT_EQ(Query(db, "SELECT record_count FROM downloads"), "49");
    EXPECT_EQ(Query(db, "SELECT meter_clock IS NULL AND clock_offset IS NULL FROM downloads"), "1");
    EXPECT_EQ(DumpBuffer.Count, 50);
}

// A download that did not verify, and GLYTAB_HISTORY=off: no history is
// made, the clock is not asked for.
TEST_F(ArchiveTest, NothingArchived)
{
    const struct {
        const char* what;
        int cutAfter, countDelta, badCksumLine, checksum;
        const char* gate; // the message the download shows, and its key
        const char* key;
        bool off;
    } cases[] = {
        {"short count", 2, 0, -1, 1, "Dump length incorrect", " ", false},
        {"count too high", -1, 3, -1, 1, "Dump length incorrect", " ", false},
        {"bad checksum passed over", -1, 0, 3, 1, "Checksum doesn't match", " ", false},
        {"bad checksum, checking off", -1, 0, 3, 0, nullptr, nullptr, false},
        {"bad checksum, ESC", -1, 0, 3, 1, "Checksum doesn't match", "\x1b", false},
        {"GLYTAB_HISTORY=off", -1, 0, -1, 1, nullptr, nullptr, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        std::string home = dir + "/home" + std::to_string(++n);
        MeterSim* m = SimAttach(0, SimOneTouch);
        m->faults.cutAfter = c.cutAfter;
        m->faults.countDelta = c.countDelta;
        m->faults.badCksumLine = c.badCksumLine;
        Settings.checksum = int16_t(c.checksum);
        remove("glytab.dmp");
        TestKeys("F\r");
        if (c.gate)
            TestKeysWhenShown(c.gate, c.key);
        Menu(c.off ? HistoryPlace("off", nullptr, home.c_str())
                   : HistoryPlace(nullptr, nullptr, home.c_str()));
        EXPECT_FALSE(Exists(home)) << c.what;
        ASSERT_FALSE(m->cmdLog.empty());
        EXPECT_EQ(m->cmdLog.back(), "DMP");
        EXPECT_EQ(TestKeysLeft(), 0);
    }
}

// A history that refuses: the message with the reason, the file key F
// goes on, the buffer is kept, and the same line on stderr at the exit.
TEST_F(ArchiveTest, RefusedHistoryTold)
{
    const struct {
        const char* what;
        const char* file; // the file's text, "" for a history of a newer schema
        const char* why;  // in the reason shown
    } cases[] = {
        {"not a database", "plain text, no database\n", "not a history database"},
        {"a newer schema", "", "newer than this program's"},
        {"not a history", nullptr, "not a history database"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        std::string db = dir + "/refuse.sqlite";
        remove(db.c_str());
        if (c.file && *c.file) {
            WriteAll(db, c.file);
        } else {
            Db h;
            ASSERT_TRUE(OpenHistory(h, db).ok());
            ASSERT_TRUE(h.Exec(c.file ? "PRAGMA user_version = 99"
                                      : "PRAGMA user_version = 0; DROP TABLE download_records")
                            .ok());
        }
        std::string before = ReadAll(db);
        remove("glytab.dmp");
        SimAttach(0, SimOneTouch);
        std::string r12, r14, r15, r25;
        TestOnIdle([&] {
            if (TestShows("could not be added")) {
                r12 = TestRowTrim(12);
                r14 = TestRowTrim(14);
                r15 = TestRowTrim(15); // a long reason runs on
                r25 = TestRowTrim(25);
            }
        });
        TestKeys("F\r");
        TestKeysWhenShown("could not be added", " ");
        Menu(FileAt(db));
        TestOnIdle(nullptr);
        EXPECT_EQ(r12, Centred("The readings could not be added to the history."));
        std::string reason = r14.size() < 80 ? r14 : r14 + r15;
        EXPECT_NE(reason.find(c.why), std::string::npos) << reason;
        if (r14.size() < 80) {
            EXPECT_EQ(r14, Centred(r14.substr(r14.find_first_not_of(' '))));
        }
        EXPECT_EQ(r25, "Press any key to continue.");
        EXPECT_EQ(ReadAll(db), before); // left as it was
        EXPECT_EQ(DumpBuffer.Count, 50);
        EXPECT_EQ(ReadAll("glytab.dmp"), DosText());
        EXPECT_EQ(TestRowTrim(8).substr(9), "F - dump 49 records to File");
        EXPECT_EQ(TestKeysLeft(), 0);

        testing::internal::CaptureStderr();
        try {
            ExitProg(0);
        } catch (const ProgExit&) {
        }
        std::string err = testing::internal::GetCapturedStderr();
        std::string want = "glytab: The readings could not be added to the history.: ";
        EXPECT_EQ(err.substr(0, want.size()), want) << err;
        EXPECT_NE(err.find(c.why), std::string::npos) << err;
        EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
    }
}

} // namespace
