// The download against the simulated meters: progress rows, the count and
// checksum checks, a bad header, the buffer limit, the Profile formats, and
// the time a long download takes.
#include <cstring>
#include <set>
#include <string>

#include "dump/buffer.h"
#include "dump/dumpline.h"
#include "dump/getdump.h"
#include "meter/status.h"
#include "platform/clock.h"
#include "scen.h"
#include "shell/settings.h"

namespace {

using GetDumpTest = DumpScen;

// Every distinct text row 12 showed while the program idled.
struct RowLog {
    std::set<std::string> seen;
    void Start() {
        TestOnIdle([this] {
            std::string r = TestRowTrim(12);
            seen.insert(r.substr(std::min(r.find_first_not_of(' '), r.size())));
        });
    }
};

// Readings for n records, one a minute from 03/01/96 08:00.
void ManyReadings(MeterSim* m, int n) {
    m->readings.clear();
    for (int i = 0; i < n; ++i) {
        SimReading r;
        r.year = 1996; r.month = 3; r.day = 1 + i / 600;
        r.hour = 8 + (i / 60) % 10; r.minute = i % 60;
        r.value = 80 + i % 200;
        m->readings.push_back(r);
    }
}

bool AllChecksumsRight() {
    for (int i = 0; i < DumpBuffer.Count; ++i)
        if (VfyCksum(int(strlen(DumpBuffer.Lines[i])), i)) return false;
    return true;
}

TEST_F(GetDumpTest, OneTouchWithProgress) {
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
    EXPECT_EQ(DumpBuffer.Lines[0][0], ' ');        // the header keeps its blank
    EXPECT_EQ(DumpBuffer.Lines[1][0], '"');        // a record loses "P "
    EXPECT_TRUE(AllChecksumsRight());
    EXPECT_TRUE(log.seen.count("Waiting for meter to start dump"));
    EXPECT_TRUE(log.seen.count("Header record read."));
    EXPECT_TRUE(log.seen.count("Record   1 read."));
    EXPECT_TRUE(log.seen.count("Record  49 read."));
    EXPECT_EQ(TestRowTrim(12).substr(30), "Record  49 read.");
    EXPECT_EQ(TestRowTrim(25), "Press ESC to exit.");
}

TEST_F(GetDumpTest, ProfileSameFormatsKeptAsReceived) {
    MeterSim* m = SimAttach(0, SimProfile);
    RowLog log;
    log.Start();
    EXPECT_FALSE(Run([] { GetDump(); }));
    EXPECT_TRUE(log.seen.count("Record   1 read."));
    char last[32];
    snprintf(last, sizeof last, "Record %3d read.", DumpBuffer.Count - 1);
    EXPECT_TRUE(log.seen.count(last)) << last;
    EXPECT_EQ(m->cmdLog[0], "DMI");
    EXPECT_EQ(m->cmdLog.back(), "DMS?");           // asked for the current formats
    EXPECT_EQ(DumpBuffer.DumpMeter, 2);
    EXPECT_EQ(DumpBuffer.LineLetter, 'I');
    EXPECT_GT(DumpBuffer.Count, 10);
    // The Profile's lines as sent: upper-case day, the meter's checksums.
    EXPECT_EQ(std::string(DumpBuffer.Lines[1]).substr(0, 5), "\"FRI\"");
    EXPECT_TRUE(AllChecksumsRight());
}

TEST_F(GetDumpTest, ProfileReformattedToCurrentFormats) {
    MeterSim* m = SimAttach(0, SimProfile);
    m->dumpFmt.units = 1;        // the dump in mmol/L, D.M.Y, 24-hour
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
        int r = ParseDumpLine(l.c_str(), 0, 0);
        ASSERT_NE(r, DlBad) << l;
        EXPECT_NE(r, DlDecimal) << l;
        EXPECT_TRUE(islower((unsigned char)DumpRecord.Day[1])) << l;
        std::string t = DumpRecord.Time;
        EXPECT_TRUE(t.size() == 11 && (t.substr(9) == "AM" || t.substr(9) == "PM")) << l;
        EXPECT_EQ(DumpRecord.Date[2], '/');
        if (DumpRecord.Kind == KindGlucose && r == DlWhole) ++glucose;
    }
    EXPECT_GT(glucose, 5);
}

TEST_F(GetDumpTest, CommandFailedRetriedOrGivenUp) {
    for (bool retry : { true, false }) {
        SCOPED_TRACE(retry ? "retry" : "give up");
        Restart();
        MeterSim* m = SimAttach(0, SimOneTouch);
        m->replyDelayUs = 3000000;               // ESC lands while the reply is awaited
        TestKeysWhenShown("Waiting for meter to start dump", "\x1b");
        long long shownAt = -1;     // outlives the run that the watch sees
        if (retry) {
            // Retry once the meter is idle again (its late dump is dropped
            // while the message waits).
            TestOnIdle([&] {
                if (shownAt < 0 && TestShows("Dump command failed.")) shownAt = ClkNowUs();
                if (shownAt >= 0 && ClkNowUs() > shownAt + 10000000 && TestShows("Dump command failed.")) TestKey(' ');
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

TEST_F(GetDumpTest, DebugModeKeepsTheTrace) {
    SimAttach(0, SimOneTouch);
    Settings.debug = 1;
    RowLog log;
    log.Start();
    EXPECT_FALSE(Run([] { GetDump(); }));
    EXPECT_EQ(DumpBuffer.Count, 50);
    EXPECT_FALSE(log.seen.count("Waiting for meter to start dump"));
    EXPECT_NE(TestScreen().find("^M^J"), std::string::npos);   // the trace was not cleared
}

TEST_F(GetDumpTest, CountMismatchKeepsWhatArrived) {
    MeterSim* m = SimAttach(0, SimOneTouch);
    m->faults.cutAfter = 2;
    TestKeysWhenShown("Dump length incorrect", " ");
    EXPECT_FALSE(Run([] { GetDump(); }));
    EXPECT_EQ(DumpBuffer.Count, 3);
    EXPECT_EQ(TestRowTrim(12), "          Dump length incorrect: 49 records expected, 2 received.");
    EXPECT_EQ(TestRowTrim(25), "Press any key to continue.");
}

TEST_F(GetDumpTest, ChecksumMismatch) {
    for (bool esc : { true, false }) {
        SCOPED_TRACE(esc ? "ESC" : "other key");
        Restart();
        MeterSim* m = SimAttach(0, SimOneTouch);
        m->faults.badCksumLine = 3;
        std::string shown;
        TestOnIdle([&] {
            if (TestShows("Checksum doesn't match")) shown = TestRowTrim(12) + "|" + TestRowTrim(14);
        });
        TestKeysWhenShown("Checksum doesn't match", esc ? "\x1b" : " ");
        EXPECT_FALSE(Run([] { GetDump(); }));
        EXPECT_NE(shown.find("Checksum doesn't match for dump record 3.  Computed "), std::string::npos) << shown;
        EXPECT_EQ(DumpBuffer.Count, esc ? 0 : 50);
        if (!esc) {
            EXPECT_NE(shown.find("|" + Centred(DumpBuffer.Lines[3])), std::string::npos) << shown;
        }
    }
}

TEST_F(GetDumpTest, BadHeader) {
    for (bool esc : { true, false }) {
        SCOPED_TRACE(esc ? "ESC" : "other key");
        Restart();
        MeterSim* m = SimAttach(0, SimOneTouch);
        m->serial = "12345678901234567";     // a field too long for the header
        TestKeysWhenShown("Bad dump header line:", esc ? "\x1b" : "  ");
        EXPECT_FALSE(Run([] { GetDump(); }));
        if (esc) {
            EXPECT_EQ(DumpBuffer.Count, 0);
        } else {
            // Kept unparsed as line 0; its checksum is still the meter's.
            EXPECT_EQ(DumpBuffer.FirstRec, 0);
            EXPECT_EQ(DumpBuffer.Count, 50);
            EXPECT_NE(std::string(DumpBuffer.Lines[0]).find("12345678901234567"), std::string::npos);
        }
    }
}

TEST_F(GetDumpTest, BufferFullAtLine257) {
    MeterSim* m = SimAttach(0, SimOneTouch);
    ManyReadings(m, 256);
    std::string full;
    TestOnIdle([&] {
        if (TestShows("Dump buffer is full")) full = TestRowTrim(12);
    });
    TestKeysWhenShown("Dump buffer is full", " ");
    TestKeysWhenShown("Dump length incorrect", " ");
    EXPECT_FALSE(Run([] { GetDump(); }));
    EXPECT_EQ(full, std::string(23, ' ') + "Dump buffer is full (limit = 256).");
    EXPECT_EQ(DumpBuffer.Count, 256);
    EXPECT_EQ(TestKeysLeft(), 0);
}

TEST_F(GetDumpTest, LongDownloadKeepsLinePace) {
    MeterSim* m = SimAttach(0, SimOneTouch);
    ManyReadings(m, 255);
    long long t0 = -1, t1 = -1;
    TestOnIdle([&] {
        if (t0 < 0 && !m->cmdLog.empty()) t0 = ClkNowUs();
        if (t1 < 0 && DumpBuffer.Count == 256) t1 = ClkNowUs();
    });
    EXPECT_FALSE(Run([] { GetDump(); }));
    ASSERT_EQ(DumpBuffer.Count, 256);
    // From the command to the last record: the reply delay, then the
    // header ("P" and its CR LF) and the records ("P ", CR LF).
    long long bytes = 1 + strlen(DumpBuffer.Lines[0]) + 2;
    for (int i = 1; i < 256; ++i) bytes += 2 + strlen(DumpBuffer.Lines[i]) + 2;
    double lineUs = double(bytes) * SimCharUs(*m);
    double took = double(t1 - t0 - m->replyDelayUs);
    RecordProperty("record_bytes", std::to_string(bytes));
    RecordProperty("line_us", std::to_string((long long)lineUs));
    RecordProperty("took_us", std::to_string((long long)took));
    printf("255 records: %lld bytes, line time %.0f ms, download %.0f ms (%.2f%%)\n", bytes,
           lineUs / 1000, took / 1000, 100.0 * took / lineUs);
    EXPECT_LE(took, lineUs * 1.05);
}

}  // namespace
