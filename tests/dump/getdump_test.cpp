// The download against the simulated meters: progress rows, the count and
// checksum checks, a bad header, the buffer limit, the Profile formats, and
// the time a long download takes.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "dump/buffer.h"
#include "dump/dumpline.h"
#include "dump/getdump.h"
#include "menus/dumpmenu.h"
#include "meter/status.h"
#include "platform/clock.h"
#include "support/scen.h"
#include "serial/port.h"
#include "base/settings.h"

namespace {

using GetDumpTest = DumpScen;

// Every distinct text row 12 showed while the program idled.
struct RowLog {
    std::set<std::string> seen;
    void Start()
    {
        TestOnIdle([this] {
            std::string r = TestRowTrim(12);
            seen.insert(r.substr(std::min(r.find_first_not_of(' '), r.size())));
        });
    }
};

// Readings for n records, one a minute from 03/01/96 08:00.
void ManyReadings(MeterSim* m, int n)
{
    m->readings.clear();
    for (int i = 0; i < n; ++i) {
        SimReading r;
        r.year = 1996;
        r.month = 3;
        r.day = 1 + i / 600;
        r.hour = 8 + (i / 60) % 10;
        r.minute = i % 60;
        r.value = 80 + i % 200;
        m->readings.push_back(r);
    }
}

bool AllChecksumsRight()
{
    for (int i = 0; i < DumpBuffer.Count; ++i)
        if (VfyCksum(int(strlen(DumpBuffer.Lines[i])), i))
            return false;
    return true;
}

TEST_F(GetDumpTest, OneTouchWithProgress)
{
    MeterSim* m = SimAttach(0, SimOneTouch);
    RowLog log;
    log.Start();
    EXPECT_FALSE(Run([] { GetDump(); }));
    EXPECT_EQ(m->cmdLog.back(), "DMP");
    EXPECT_EQ(DumpBuffer.Count, 50);
    EXPECT_EQ(DumpBuffer.FirstRec, 1);
    EXPECT_EQ(DumpBuffer.Expected, 49);
    EXPECT_EQ(DumpBuffer.DumpMeter, 1);
    EXPECT_STREQ(DumpBuffer.DumpCmd, "DMP");
    EXPECT_EQ(Settings.meter, 1);
    EXPECT_STREQ(MeterStatus.Units, "MG/DL ");
    EXPECT_EQ(DumpBuffer.Lines[0][0], ' '); // the header keeps its blank
    EXPECT_EQ(DumpBuffer.Lines[1][0], '"'); // a record loses "P "
    EXPECT_TRUE(AllChecksumsRight());
    EXPECT_TRUE(log.seen.count("Waiting for meter to start dump"));
    EXPECT_TRUE(log.seen.count("Header record read."));
    EXPECT_TRUE(log.seen.count("Record   1 read."));
    EXPECT_TRUE(log.seen.count("Record  49 read."));
    EXPECT_EQ(TestRowTrim(12).substr(30), "Record  49 read.");
    EXPECT_EQ(TestRowTrim(25), "Press ESC to exit.");
}

TEST_F(GetDumpTest, ProfileSameFormatsKeptAsReceived)
{
    MeterSim* m = SimAttach(0, SimProfile);
    RowLog log;
    log.Start();
    EXPECT_FALSE(Run([] { GetDump(); }));
    EXPECT_TRUE(log.seen.count("Record   1 read."));
    char last[32];
    snprintf(last, sizeof last, "Record %3d read.", DumpBuffer.Count - 1);
    EXPECT_TRUE(log.seen.count(last)) << last;
    EXPECT_EQ(m->cmdLog[0], "DMI");
    EXPECT_EQ(m->cmdLog.back(), "DMS?"); // asked for the current formats
    EXPECT_EQ(DumpBuffer.DumpMeter, 2);
    EXPECT_EQ(DumpBuffer.LineLetter, 'I');
    EXPECT_GT(DumpBuffer.Count, 10);
    // The Profile's lines as sent: upper-case day, the meter's checksums.
    EXPECT_EQ(std::string(DumpBuffer.Lines[1]).substr(0, 5), "\"FRI\"");
    EXPECT_TRUE(AllChecksumsRight());
}

TEST_F(GetDumpTest, ProfileReformattedToCurrentFormats)
{
    MeterSim* m = SimAttach(0, SimProfile);
    m->dumpFmt.units = 1; // the dump in mmol/L, D.M.Y, 24-hour
    m->dumpFmt.dateFmt = 1;
    m->dumpFmt.timeFmt = 1;
    EXPECT_FALSE(Run([] { GetDump(); }));
    ASSERT_GT(DumpBuffer.Count, 10);
    EXPECT_STREQ(MeterStatus.Units, "MG/DL ");
    std::string hdr = DumpBuffer.Lines[0];
    char count[16];
    snprintf(count, sizeof count, " %3d,", DumpBuffer.Count - 1);
    EXPECT_EQ(hdr.substr(0, 5), count);
    EXPECT_NE(hdr.find("\" M.D.Y.  \",\"AM/PM \",\"MG/DL \""), std::string::npos) << hdr;
    EXPECT_TRUE(AllChecksumsRight());
    // Every record is now in mg/dL, M.D.Y and AM/PM, with "Sat"-style days.
    int glucose = 0;
    for (int i = 1; i < DumpBuffer.Count; ++i) {
        std::string l = DumpBuffer.Lines[i];
        DumpRec DumpRecord{};
        int r = ParseDumpLine(l.c_str(), {}, &DumpRecord);
        ASSERT_NE(r, DlBad) << l;
        EXPECT_NE(r, DlDecimal) << l;
        EXPECT_TRUE(islower((unsigned char)DumpRecord.Day[1])) << l;
        std::string t = DumpRecord.Time;
        EXPECT_TRUE(t.size() == 11 && (t.substr(9) == "AM" || t.substr(9) == "PM")) << l;
        EXPECT_EQ(DumpRecord.Date[2], '/');
        if (DumpRecord.Kind == KindGlucose && r == DlWhole)
            ++glucose;
    }
    EXPECT_GT(glucose, 5);
}

TEST_F(GetDumpTest, CommandFailedRetriedOrGivenUp)
{
    for (bool retry : {true, false}) {
        SCOPED_TRACE(retry ? "retry" : "give up");
        Restart();
        MeterSim* m = SimAttach(0, SimOneTouch);
        m->replyDelayUs = 3000000; // ESC lands while the reply is awaited
        TestKeysWhenShown("Waiting for meter to start dump", "\x1b");
        long long shownAt = -1; // outlives the run that the watch sees
        if (retry) {
            // Retry once the meter is idle again (its late dump is dropped
            // while the message waits).
            TestOnIdle([&] {
                if (shownAt < 0 && TestShows("Dump command failed."))
                    shownAt = ClkNowUs();
                if (shownAt >= 0 && ClkNowUs() > shownAt + 10000000 &&
                    TestShows("Dump command failed."))
                    TestKey(' ');
            });
        } else {
            TestKeysWhenShown("Dump command failed.", "\x1b");
        }
        EXPECT_FALSE(Run([] { GetDump(); }));
        EXPECT_EQ(TestKeysLeft(), 0);
        EXPECT_EQ(DumpBuffer.Count, retry ? 50 : 0);
        EXPECT_EQ(m->cmdLog.size(), retry ? 2u : 1u);
    }
}

TEST_F(GetDumpTest, DebugModeKeepsTheTrace)
{
    SimAttach(0, SimOneTouch);
    Settings.debug = 1;
    RowLog log;
    log.Start();
    EXPECT_FALSE(Run([] { GetDump(); }));
    EXPECT_EQ(DumpBuffer.Count, 50);
    EXPECT_FALSE(log.seen.count("Waiting for meter to start dump"));
    EXPECT_NE(TestScreen().find("^M^J"), std::string::npos); // the trace was not cleared
}

TEST_F(GetDumpTest, CountMismatchKeepsWhatArrived)
{
    MeterSim* m = SimAttach(0, SimOneTouch);
    m->faults.cutAfter = 2;
    TestKeysWhenShown("Dump length incorrect", " ");
    EXPECT_FALSE(Run([] { GetDump(); }));
    EXPECT_EQ(DumpBuffer.Count, 3);
    EXPECT_EQ(TestRowTrim(12), "          Dump length incorrect: 49 records expected, 2 received.");
    EXPECT_EQ(TestRowTrim(25), "Press any key to continue.");
}

TEST_F(GetDumpTest, ChecksumMismatch)
{
    for (bool esc : {true, false}) {
        SCOPED_TRACE(esc ? "ESC" : "other key");
        Restart();
        MeterSim* m = SimAttach(0, SimOneTouch);
        m->faults.badCksumLine = 3;
        std::string shown;
        TestOnIdle([&] {
            if (TestShows("Checksum doesn't match"))
                shown = TestRowTrim(12) + "|" + TestRowTrim(14);
        });
        TestKeysWhenShown("Checksum doesn't match", esc ? "\x1b" : " ");
        EXPECT_FALSE(Run([] { GetDump(); }));
        EXPECT_NE(shown.find("Checksum doesn't match for dump record 3.  Computed "),
                  std::string::npos)
            << shown;
        EXPECT_EQ(DumpBuffer.Count, esc ? 0 : 50);
        if (!esc) {
            EXPECT_NE(shown.find("|" + Centred(DumpBuffer.Lines[3])), std::string::npos) << shown;
        }
    }
}

TEST_F(GetDumpTest, BadHeader)
{
    for (bool esc : {true, false}) {
        SCOPED_TRACE(esc ? "ESC" : "other key");
        Restart();
        MeterSim* m = SimAttach(0, SimOneTouch);
        m->serial = "12345678901234567"; // a field too long for the header
        TestKeysWhenShown("Bad dump header line:", esc ? "\x1b" : "  ");
        EXPECT_FALSE(Run([] { GetDump(); }));
        if (esc) {
            EXPECT_EQ(DumpBuffer.Count, 0);
        } else {
            // Kept unparsed as line 0; its checksum is still the meter's.
            EXPECT_EQ(DumpBuffer.FirstRec, 0);
            EXPECT_EQ(DumpBuffer.Count, 50);
            EXPECT_NE(std::string(DumpBuffer.Lines[0]).find("12345678901234567"),
                      std::string::npos);
        }
    }
}

TEST_F(GetDumpTest, BufferFullAtLine257)
{
    MeterSim* m = SimAttach(0, SimOneTouch);
    ManyReadings(m, 256);
    std::string full;
    TestOnIdle([&] {
        if (TestShows("Dump buffer is full"))
            full = TestRowTrim(12);
    });
    TestKeysWhenShown("Dump buffer is full", " ");
    TestKeysWhenShown("Dump length incorrect", " ");
    EXPECT_FALSE(Run([] { GetDump(); }));
    EXPECT_EQ(full, std::string(23, ' ') + "Dump buffer is full (limit = 256).");
    EXPECT_EQ(DumpBuffer.Count, 256);
    EXPECT_EQ(TestKeysLeft(), 0);
}

TEST_F(GetDumpTest, LongDownloadKeepsLinePace)
{
    MeterSim* m = SimAttach(0, SimOneTouch);
    ManyReadings(m, 255);
    long long t0 = -1, t1 = -1;
    TestOnIdle([&] {
        if (t0 < 0 && !m->cmdLog.empty())
            t0 = ClkNowUs();
        if (t1 < 0 && DumpBuffer.Count == 256)
            t1 = ClkNowUs();
    });
    EXPECT_FALSE(Run([] { GetDump(); }));
    ASSERT_EQ(DumpBuffer.Count, 256);
    // From the command to the last record: the reply delay, then the
    // header ("P" and its CR LF) and the records ("P ", CR LF).
    long long bytes = 1 + strlen(DumpBuffer.Lines[0]) + 2;
    for (int i = 1; i < 256; ++i)
        bytes += 2 + strlen(DumpBuffer.Lines[i]) + 2;
    double lineUs = double(bytes) * SimCharUs(*m);
    double took = double(t1 - t0 - m->replyDelayUs);
    RecordProperty("record_bytes", std::to_string(bytes));
    RecordProperty("line_us", std::to_string((long long)lineUs));
    RecordProperty("took_us", std::to_string((long long)took));
    printf("255 records: %lld bytes, line time %.0f ms, download %.0f ms (%.2f%%)\n", bytes,
           lineUs / 1000, took / 1000, 100.0 * took / lineUs);
    EXPECT_LE(took, lineUs * 1.05);
}

} // namespace

namespace {

// The buffer as a raw dump file holds it (no title, One Touch II).
std::string DosText()
{
    std::string out;
    for (int i = 0; i < DumpBuffer.Count; ++i)
        out += std::string(DumpBuffer.Lines[i]) + "\r\n";
    return out;
}

// A download that ends with the length message never replaces a file that
// key F named and that existed; the records stay in the buffer and a file
// that did not exist is written. ESC while a record is awaited, a line
// lost mid-dump (ESC at its notice), a count above and below what is sent,
// and a dump cut short.
TEST_F(GetDumpTest, IncompleteDownloadLeavesAnExistingFile)
{
    enum { Esc, Lost, More, Fewer, Cut };
    const struct {
        const char* what;
        int kind;
        int received;
    } cases[] = {
        {"ESC mid-download", Esc, 3}, {"line lost", Lost, 5}, {"count=+5", More, 49},
        {"count=-5", Fewer, 49},      {"cut=7", Cut, 7},
    };
    const std::string old = "old dump\r\n";
    for (const auto& c : cases) {
        for (bool existed : {true, false}) {
            std::string what = std::string(c.what) + (existed ? ", file existed" : ", new file");
            EraseDump();
            ClosePort();
            Restart();
            remove("glytab.dmp");
            if (existed)
                WriteAll("glytab.dmp", old);
            MeterSim* m = SimAttach(0, SimOneTouch);
            if (c.kind == Lost)
                m->faults.unplugAfter = 5;
            if (c.kind == More)
                m->faults.countDelta = 5;
            if (c.kind == Fewer)
                m->faults.countDelta = -5;
            if (c.kind == Cut)
                m->faults.cutAfter = 7;
            TestKeys(existed ? "F\r " : "F\r");
            // the keys after the download come once it is under way
            auto after = [existed] {
                TestKeysWhenShown("Dump length incorrect", " ");
                if (existed)
                    TestKeysWhenShown("The dump is incomplete", " ");
            };
            std::set<std::string> seen;
            int calls = 0;
            bool pressed = false;
            TestOnIdle([&] {
                std::string r = TestRowTrim(12);
                seen.insert(r.substr(std::min(r.find_first_not_of(' '), r.size())));
                if (pressed)
                    return;
                // the second look for a key after record 3 is RdLine's, awaiting record 4
                if (c.kind == Esc && r.find("Record   3 read.") != std::string::npos &&
                    ++calls == 2) {
                    TestKeys("\x1b");
                    after();
                    pressed = true;
                } else if (c.kind == Lost && TestShows("was disconnected; waiting for it")) {
                    TestKeys("\x1b");
                    after();
                    pressed = true;
                } else if (c.kind != Esc && c.kind != Lost) {
                    after();
                    pressed = true;
                }
            });
            try {
                DumpMenu();
            } catch (const ScriptEnd&) {
            }
            TestOnIdle(nullptr);
            char len[96];
            snprintf(len, sizeof len, "Dump length incorrect: %d records expected, %d received.",
                     c.kind == More    ? 54
                     : c.kind == Fewer ? 44
                                       : 49,
                     c.received);
            EXPECT_TRUE(seen.count(len)) << what << ": " << len;
            EXPECT_EQ(DumpBuffer.Count, c.received + 1) << what;
            bool told = seen.count("The dump is incomplete; glytab.dmp was left as it was.");
            EXPECT_EQ(told, existed) << what;
            if (existed)
                EXPECT_EQ(ReadAll("glytab.dmp"), old) << what;
            else
                EXPECT_EQ(ReadAll("glytab.dmp"), DosText()) << what;
            EXPECT_EQ(TestKeysLeft(), 0) << what;
        }
    }
    // the buffer can still be written with F, through the overwrite question
    WriteAll("glytab.dmp", old);
    TestKeys("F\r ");
    try {
        DumpMenu();
    } catch (const ScriptEnd&) {
    }
    EXPECT_EQ(ReadAll("glytab.dmp"), DosText());
}

// Deterministic bytes of every value but CR, as a line noise burst.
std::string Noise(int n)
{
    std::string out;
    unsigned x = 12345;
    while ((int)out.size() < n) {
        x = x * 1103515245u + 12345u;
        char c = char(x >> 16);
        if (c != '\r')
            out += c;
    }
    return out;
}

// A header that does not parse, or that announces a count no meter sends,
// makes the download incomplete: key F leaves an existing file as it was
// and writes a new one. A count is shown as the header wrote it.
TEST_F(GetDumpTest, UnparsedHeaderIsAnIncompleteDump)
{
    const struct {
        const char* what;
        std::string reply; // what follows the reply letter; "" for the meter's own dump
        int records;       // readings in the meter
        int countDelta;    // added to the count its header announces
        const char* len;   // the length message, nullptr for none
    } cases[] = {
        {"garbage", "garbage\r\n", 49, 0, nullptr},
        {"random bytes", Noise(200) + "\r\n", 49, 0, nullptr},
        {"100 kB line", " " + std::string(100000, 'x') + "\r\n", 49, 0, nullptr},
        {"count 65592", "", 56, 65536,
         "Dump length incorrect: 65592 records expected, 56 received."},
        {"count 65535", "", 49, 65486,
         "Dump length incorrect: 65535 records expected, 49 received."},
        {"count 1000", "", 49, 951, "Dump length incorrect: 1000 records expected, 49 received."},
        {"count 257", "", 49, 208, "Dump length incorrect: 257 records expected, 49 received."},
    };
    const std::string old = "old dump\r\n";
    for (const auto& c : cases) {
        for (bool existed : {true, false}) {
            std::string what = std::string(c.what) + (existed ? ", file existed" : ", new file");
            EraseDump();
            ClosePort();
            Restart();
            remove("glytab.dmp");
            if (existed)
                WriteAll("glytab.dmp", old);
            MeterSim* m = SimAttach(0, SimOneTouch);
            ManyReadings(m, c.records);
            m->faults.countDelta = c.countDelta;
            TestKeys(existed ? "F\r " : "F\r");
            TestKeysWhenShown("Bad dump header line:", " ");
            if (c.len)
                TestKeysWhenShown("Dump length incorrect", " ");
            if (!c.reply.empty()) // a line of noise has no right checksum either
                TestKeysWhenShown("Checksum doesn't match for dump header record.", " ");
            if (existed)
                TestKeysWhenShown("The dump is incomplete", " ");
            std::set<std::string> seen;
            bool replaced = false;
            TestOnIdle([&] {
                std::string r = TestRowTrim(12);
                seen.insert(r.substr(std::min(r.find_first_not_of(' '), r.size())));
                // the meter's reply, once queued, becomes the one asked for
                if (!c.reply.empty() && !replaced && !m->cmdLog.empty() && !m->tx.empty()) {
                    m->tx.clear();
                    for (char b : "P" + c.reply)
                        m->tx.push_back({(uint8_t)b, 0, ClkNowUs()});
                    replaced = true;
                }
            });
            try {
                DumpMenu();
            } catch (const ScriptEnd&) {
            }
            TestOnIdle(nullptr);
            EXPECT_TRUE(seen.count("Bad dump header line:")) << what;
            if (c.len)
                EXPECT_TRUE(seen.count(c.len)) << what << ": " << c.len;
            else
                for (const std::string& s : seen)
                    EXPECT_EQ(s.find("Dump length incorrect"), std::string::npos) << what << s;
            bool told = seen.count("The dump is incomplete; glytab.dmp was left as it was.");
            EXPECT_EQ(told, existed) << what;
            if (existed)
                EXPECT_EQ(ReadAll("glytab.dmp"), old) << what;
            else
                EXPECT_EQ(ReadAll("glytab.dmp"), DosText()) << what;
            EXPECT_EQ(TestKeysLeft(), 0) << what;
        }
    }
}

// The line lost in the middle of record 3 and back two seconds later: the
// half record is dropped, not joined to what the meter sends after it.
TEST_F(GetDumpTest, HalfLineOfALostLineIsDropped)
{
    MeterSim* m = SimAttach(0, SimOneTouch);
    enum { Queued, Lost, Back } phase = Queued;
    long long lostAt = 0;
    std::set<std::string> seen;
    TestOnIdle([&] {
        std::string r = TestRowTrim(12);
        seen.insert(r.substr(std::min(r.find_first_not_of(' '), r.size())));
        if (phase == Queued && !m->cmdLog.empty() && !m->tx.empty()) {
            // the link drops 20 characters into the third record
            size_t at = 0;
            for (int ends = 0; at < m->tx.size() && ends < 3; ++at)
                ends += m->tx[at].b == '\n';
            m->tx.insert(m->tx.begin() + long(at + 20), SimTx{0, 2, 0});
            phase = Lost;
        } else if (phase == Lost && m->dropped && !lostAt) {
            lostAt = ClkNowUs();
        } else if (phase == Lost && lostAt && ClkNowUs() > lostAt + 2000000) {
            SimReplug(*m, ClkNowUs());
            phase = Back;
        }
    });
    TestKeysWhenShown("Dump length incorrect", " ");
    EXPECT_FALSE(Run([] { GetDump(); }));
    TestOnIdle(nullptr);
    EXPECT_EQ(phase, Back);
    EXPECT_TRUE(seen.count("Dump length incorrect: 49 records expected, 2 received."))
        << BufferText();
    EXPECT_EQ(DumpBuffer.Count, 3) << BufferText();
    EXPECT_TRUE(AllChecksumsRight()) << BufferText();
    EXPECT_EQ(TestKeysLeft(), 0);
}

} // namespace
