// The simulated meter's dumps: line layouts in every format, checksums
// checked here independently, the Profile's dump formats, and the faults.
#include <gtest/gtest.h>
#include <climits>
#include <cstring>

#include "engine/simfmt.h"
#include "simrun.h"

namespace {

// Checks the simulated meter's dumps character by character, then what planted faults do to them.
// A test fills in readings, formats or faults on a SimRun's meter, and DumpOf sends the dump
// command and returns the reply as lines, the header at index 0 and the records after it. State
// must be set before DumpOf, since the dump is made from it. Checksums are worked out again by the
// test helpers, so the simulator is not judged by its own sums.
const int OT = SimOneTouch, PR = SimProfile;

// Seconds are fixed at 0, and the defaults give a reading with event 00 and a value within range.
SimReading Rd(int y, int mo, int d, int h, int mi, int kind, int value, int event = 0,
              bool high = false)
{
    SimReading r;
    r.year = y, r.month = mo, r.day = d, r.hour = h, r.minute = mi, r.second = 0;
    r.kind = kind, r.value = value, r.event = event, r.high = high;
    return r;
}

std::vector<std::string> DumpOf(SimRun& r, const char* cmd)
{
    // The meter has to be settled first, so that idle text does not mix with the reply. The
    // default One Touch II dump takes nearly 3 s at 9600 baud, so 10 s leaves room for a whole
    // one.
    r.Settle();
    return ReplyLines(r.m, r.Cmd(cmd, 10000000));
}

TEST(MeterSimDump, KnownLineHasTheKnownChecksum)
{
    SimRun r(OT);
    r.m.set.timeFmt = 1;
    r.m.readings = {Rd(1996, 3, 30, 8, 25, SimGlucose, 134)};
    std::vector<std::string> lines = DumpOf(r, "DMP");
    ASSERT_EQ(lines.size(), 2u);
    // The checksum is the sum of the character codes before the space in front of it, as four hex
    // digits: this line adds up to 2086, which is 0826.
    EXPECT_EQ(lines[1], "P \"SAT\",\"03/30/96\",\"08:25:00   \",\"  134 \", 00 0826");
    EXPECT_EQ(
        lines[0].substr(0, lines[0].size() - 5),
        "P 001,\"OT20341157\",\"ENGL.  \",\" M.D.Y.  \",\"24:00 \",\"MG/DL \",\"000\",\"0000\"");
    EXPECT_TRUE(CksumOk(lines[0]));
}

// One reading, the display formats it is dumped in, and the exact line that must result. The model
// also decides the command and the first letter.
struct FieldCase {
    int model;
    int dateFmt, timeFmt, units;
    SimReading rd;
    const char* line; // the record line without its checksum
};

const FieldCase FieldCases[] = {
    {OT, 0, 0, 0, Rd(1996, 3, 30, 8, 25, SimGlucose, 134, 3),
     "P \"SAT\",\"03/30/96\",\" 8:25:00 AM\",\"  134 \", 03"},
    {OT, 1, 1, 0, Rd(1996, 3, 30, 13, 5, SimGlucose, 90),
     "P \"SAT\",\"30/03/96\",\"13:05:00   \",\"   90 \", 00"},
    {OT, 0, 0, 0, Rd(1996, 3, 30, 12, 5, SimGlucose, 90),
     "P \"SAT\",\"03/30/96\",\"12:05:00 PM\",\"   90 \", 00"},
    {OT, 0, 0, 0, Rd(1996, 3, 31, 0, 30, SimGlucose, 90),
     "P \"SUN\",\"03/31/96\",\"12:30:00 AM\",\"   90 \", 00"},
    {OT, 0, 1, 1, Rd(2000, 2, 29, 7, 0, SimGlucose, 126, 15),
     "P \"TUE\",\"02/29/00\",\"07:00:00   \",\"MM 7.0 \", 15"},
    {OT, 0, 1, 0, Rd(1996, 3, 30, 8, 0, SimGlucose, 0, 8, true),
     "P \"SAT\",\"03/30/96\",\"08:00:00   \",\" HIGH \", 08"},
    {OT, 0, 1, 0, Rd(1996, 3, 30, 8, 0, SimCheckSol, 112),
     "P \"SAT\",\"03/30/96\",\"08:00:00   \",\"C 112 \", 00"},
    {OT, 0, 1, 1, Rd(1996, 3, 30, 8, 0, SimCheckSol, 100),
     "P \"SAT\",\"03/30/96\",\"08:00:00   \",\"C  5.6 \", 00"},
    {OT, 0, 1, 0, Rd(1996, 3, 30, 8, 0, SimCheckStrip, 130),
     "P \"SAT\",\"03/30/96\",\"08:00:00   \",\"! 130 \", 00"},
    {OT, 0, 1, 0, Rd(1996, 3, 30, 8, 0, SimCheckStrip, 0, 0, true),
     "P \"SAT\",\"03/30/96\",\"08:00:00   \",\"! HIGH\", 00"},
    {OT, 0, 1, 0, Rd(1996, 3, 30, 8, 0, SimMeterErr, 123),
     "P \"SAT\",\"03/30/96\",\"08:00:00   \",\"  123?\", 00"},
    {OT, 0, 1, 1, Rd(1996, 3, 30, 8, 0, SimMeterErr, 123),
     "P \"SAT\",\"03/30/96\",\"08:00:00   \",\"MM 6.8?\", 00"},
    {OT, 0, 1, 0, Rd(1996, 3, 30, 8, 0, SimMeterErr, -1),
     "P \"SAT\",\"03/30/96\",\"08:00:00   \",\"  ??? \", 00"},
    {PR, 0, 1, 0, Rd(1996, 3, 30, 8, 0, SimBolus, 25),
     "I \"SAT\",\"03/30/96\",\"08:00:00   \",\"I  2.5 \", 00"},
    {PR, 0, 1, 0, Rd(1996, 3, 30, 8, 0, SimInsulin, 12, 1),
     "I \"SAT\",\"03/30/96\",\"08:00:00   \",\"I  12 \", 01"},
    {PR, 0, 1, 0, Rd(1996, 3, 30, 8, 0, SimCarb, 45),
     "I \"SAT\",\"03/30/96\",\"08:00:00   \",\"I 045 \", 00"},
    {PR, 0, 1, 1, Rd(1996, 3, 30, 8, 0, SimCarb, 120),
     "I \"SAT\",\"03/30/96\",\"08:00:00   \",\"I 120 \", 00"},
};

TEST(MeterSimDump, RecordLinesInEveryFormat)
{
    for (const FieldCase& c : FieldCases) {
        SCOPED_TRACE(c.line);
        SimRun r(c.model);
        r.m.set.dateFmt = c.dateFmt, r.m.set.timeFmt = c.timeFmt, r.m.set.units = c.units;
        r.m.readings = {c.rd};
        std::vector<std::string> lines = DumpOf(r, c.model == PR ? "DMI" : "DMP");
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[1].substr(0, lines[1].size() - 5), c.line);
        EXPECT_TRUE(CksumOk(lines[1])) << lines[1];
    }
}

TEST(MeterSimDump, EveryLineOfTheDefaultDumpsChecksOut)
{
    for (int model : {OT, PR})
        for (int fmt = 0; fmt < 8; fmt++) {
            SCOPED_TRACE(model * 10 + fmt);
            SimRun r(model);
            r.m.set.dateFmt = fmt & 1, r.m.set.timeFmt = (fmt >> 1) & 1,
            r.m.set.units = (fmt >> 2) & 1;
            std::vector<std::string> lines = DumpOf(r, model == PR ? "DMI" : "DMP");
            const char letter = model == PR ? 'I' : 'P';
            size_t recs = SimDumpOrder(r.m).size();
            ASSERT_EQ(lines.size(), recs + 1);
            char count[8];
            // The count has at least three digits with leading zeros, as in "P 049,", and those
            // six characters and the end mark fit the buffer.
            snprintf(count, sizeof count, "%c %03zu,", letter, recs);
            EXPECT_EQ(lines[0].substr(0, 6), count);
            for (const std::string& l : lines) {
                EXPECT_EQ(l[0], letter);
                EXPECT_TRUE(CksumOk(l)) << l;
                EXPECT_LT(l.size(), 256u);
            }
            EXPECT_NE(lines[0].find(model == PR ? "\"PRF4711028\"" : "\"OT20341157\""),
                      std::string::npos);
        }
}

TEST(MeterSimDump, DefaultReadingsCoverEveryKindOverTwoWeeks)
{
    for (int model : {OT, PR}) {
        SimRun r(model);
        std::vector<SimReading> d = SimDumpOrder(r.m);
        EXPECT_GE(d.size(), 45u);
        EXPECT_LE(d.size(), 60u);
        // The array is indexed by kind, so a kind of 8 or more would write past its end; it has to
        // grow if such kinds are added.
        bool seen[8] = {}, high = false, stripHigh = false;
        for (const SimReading& x : d) {
            seen[x.kind] = true;
            high |= x.kind == SimGlucose && x.high;
            stripHigh |= x.kind == SimCheckStrip && x.high;
        }
        EXPECT_TRUE(seen[SimGlucose] && seen[SimCheckSol] && seen[SimCheckStrip] &&
                    seen[SimMeterErr]);
        EXPECT_TRUE(high && stripHigh);
        const bool prof = model == PR;
        EXPECT_EQ(seen[SimBolus] && seen[SimInsulin] && seen[SimCarb], prof);
        // The check before this one would still pass if a One Touch II had one or two of the
        // insulin and carbohydrate kinds; this one demands that it has none.
        EXPECT_FALSE(!prof && (seen[SimBolus] || seen[SimInsulin] || seen[SimCarb]));
        // Newest first, 03/29/96 back to 03/16/96.
        EXPECT_EQ(d.front().day, 29);
        EXPECT_EQ(d.back().day, 16);
    }
}

TEST(MeterSimDump, ProfileWritesItsDumpInTheFormatsItIsTold)
{
    SimRun r(PR);
    r.m.readings = {Rd(1996, 3, 30, 13, 5, SimGlucose, 134)};
    // The dump formats are separate from the display settings, here date, time and units all
    // switched to the other choice. 134 mg/dl then comes out as MM 7.4, while the DMS? at the end
    // still shows D0, T0 and U0.
    r.m.dumpFmt = {1, 1, 1};
    std::vector<std::string> lines = DumpOf(r, "DMI");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("\" D.M.Y.  \",\"24:00 \",\"MMOL/L\""), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1].substr(0, lines[1].size() - 5),
              "I \"SAT\",\"30/03/96\",\"13:05:00   \",\"MM 7.4 \", 00");
    // Its settings stay as they were.
    lines = ReplyLines(r.m, r.Cmd("DMS?"));
    EXPECT_EQ(lines[0], "S?,B0,C1,D0,E0,I0,L0,P0,R3,S9,T0,U0,X0");
}

TEST(MeterSimDump, ProfileAnswersTheOneTouchDumpToo)
{
    SimRun r(PR);
    std::vector<std::string> lines = DumpOf(r, "DMP");
    ASSERT_GT(lines.size(), 1u);
    for (const std::string& l : lines)
        EXPECT_EQ(l[0], 'P');
}

TEST(MeterSimFaults, DumpFaults)
{
    const size_t recs = 49; // the One Touch II's default readings
    {
        SimRun r(OT);
        r.m.faults.badCksumLine = 2;
        std::vector<std::string> l = DumpOf(r, "DMP");
        ASSERT_EQ(l.size(), recs + 1);
        for (size_t i = 0; i < l.size(); i++)
            EXPECT_EQ(CksumOk(l[i]), i != 2) << i;
        unsigned got = std::stoul(l[2].substr(l[2].size() - 4), nullptr, 16);
        unsigned want = std::stoul(TestCksum(l[2]), nullptr, 16);
        EXPECT_EQ(got, (want + 1) & 0xffff);
    }
    {
        SimRun r(OT);
        // 0 selects the header, so it is a real choice here and does not mean that the fault is
        // off.
        r.m.faults.badCksumLine = 0;
        std::vector<std::string> l = DumpOf(r, "DMP");
        EXPECT_FALSE(CksumOk(l[0]));
        EXPECT_TRUE(CksumOk(l[1]));
    }
    {
        SimRun r(OT);
        // Only the announced count changes, 49 + 2 = 51. The header's checksum covers the altered
        // count and so is valid, and 49 records still follow.
        r.m.faults.countDelta = 2;
        std::vector<std::string> l = DumpOf(r, "DMP");
        EXPECT_EQ(l.size(), recs + 1);
        EXPECT_EQ(l[0].substr(0, 6), "P 051,");
        EXPECT_TRUE(CksumOk(l[0]));
    }
    {
        SimRun r(PR);
        r.m.faults.cutAfter = 3;
        std::vector<std::string> l = DumpOf(r, "DMI");
        // The header and three records arrive although 56 are announced. The line itself stays up,
        // unlike in the drop case below.
        ASSERT_EQ(l.size(), 4u);
        EXPECT_EQ(l[0].substr(0, 6), "I 056,");
        EXPECT_FALSE(r.gone);
    }
    {
        SimRun r(OT);
        r.m.faults.longLine = 1;
        std::vector<std::string> l = DumpOf(r, "DMP");
        ASSERT_EQ(l.size(), recs + 1);
        EXPECT_EQ(l[1].size(), 300u);
        EXPECT_TRUE(CksumOk(l[1]));
        EXPECT_LT(l[2].size(), 256u);
    }
    {
        SimRun r(OT);
        r.m.faults.dropAfter = 2;
        r.Settle();
        std::string out = r.Cmd("DMP", 5000000);
        std::vector<std::string> l = SplitLines(out);
        ASSERT_EQ(l.size(), 3u);
        EXPECT_TRUE(r.gone);
        EXPECT_TRUE(r.m.dropped);
        uint8_t b;
        // A dropped line reads as -1 and stays so 10 s later. SimNextUs gives -1 as well, since no
        // further byte is scheduled.
        EXPECT_EQ(SimTake(r.m, &b, 1, r.t + 10000000), -1);
        EXPECT_EQ(SimNextUs(r.m, r.t), -1);
    }
    {
        // unplugged after 3 records of the first dump only; back, it idles
        // again and dumps whole
        SimRun r(OT);
        r.m.faults.unplugAfter = 3;
        r.Settle();
        std::vector<std::string> l = SplitLines(r.Cmd("DMP", 5000000));
        ASSERT_EQ(l.size(), 4u);
        EXPECT_TRUE(r.gone);
        EXPECT_TRUE(r.m.unplugged);
        SimReplug(r.m, r.t);
        // SimReplug restores the simulator, but gone belongs to the test harness and has to be
        // cleared by hand before it is checked again.
        r.gone = false;
        EXPECT_FALSE(r.m.dropped);
        EXPECT_NE(r.Listen(1000000).find(SimIdleText(r.m)), std::string::npos);
        r.Settle();
        EXPECT_EQ(DumpOf(r, "DMP").size(), recs + 1);
        EXPECT_FALSE(r.gone);
    }
}

TEST(MeterSimFaults, HeaderCountIsNeverWrapped)
{
    // 49 records on a One Touch II; the count is written in full, as many
    // digits as it takes, and never below zero
    const struct {
        int delta;
        const char* head;
    } cases[] = {
        {INT_MAX, "P 2147483696,"},
        {65543, "P 65592,"},
        {INT_MIN, "P 000,"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.delta);
        SimRun r(OT);
        r.m.faults.countDelta = c.delta;
        std::vector<std::string> l = DumpOf(r, "DMP");
        // The records sent do not depend on the count: a header and 49 records arrive in each
        // case.
        ASSERT_EQ(l.size(), 50u);
        EXPECT_EQ(l[0].substr(0, strlen(c.head)), c.head);
        EXPECT_TRUE(CksumOk(l[0]));
    }
}

TEST(MeterSimFaults, NoiseEchoSilenceAndLongIdle)
{
    {
        SimRun r(OT);
        r.m.faults.noise = 5;
        r.Settle();
        std::string out = r.Cmd("DMF");
        size_t f = out.find('F');
        // Five noise bytes stand before the reply, with no F and no line end among them, so they
        // run into the first reply line.
        EXPECT_EQ(f, 5u);
        EXPECT_EQ(out.substr(0, 5).find_first_of("\r\n"), std::string::npos);
        EXPECT_EQ(out.compare(5, 7, "F \"SAT\""), 0);
    }
    {
        SimRun r(PR);
        r.m.faults.echo = true;
        r.Settle();
        std::string out = r.Cmd("DMF");
        // The echo repeats the command without its CR, so the F of the reply follows directly: DMF
        // and F make DMFF.
        EXPECT_EQ(out.rfind("DMFF \"SAT\"", 0), 0u) << out;
    }
    {
        SimRun r(PR);
        r.m.faults.silent = true;
        EXPECT_EQ(r.Listen(2000000), "");
        EXPECT_EQ(r.Cmd("DMF"), "");
        EXPECT_EQ(r.Cmd("DMP"), "");
        // A silent meter still receives and logs commands; it only sends nothing, neither idle
        // text nor replies, and has no next byte due.
        EXPECT_EQ(r.m.cmdLog.size(), 2u);
        EXPECT_EQ(SimNextUs(r.m, r.t), -1);
    }
    {
        SimRun r(OT);
        r.m.faults.longIdle = true;
        std::vector<std::string> l = SplitLines(r.Listen(1200000));
        ASSERT_FALSE(l.empty());
        EXPECT_EQ(l[0].size(), 80u);
        EXPECT_EQ(l[0].rfind("INSERT", 0), 0u);
    }
}

TEST(MeterSimFaults, SpeedMismatchGarblesBothWays)
{
    SimRun r(OT);
    SimSetLineBaud(r.m, 2400);
    std::string out = r.Listen(1200000);
    ASSERT_FALSE(out.empty());
    // At the wrong speed the bytes received have the top bit set, so none can be taken for the
    // meter's plain ASCII text.
    for (unsigned char c : out)
        EXPECT_GE(c, 0x80);
    r.Cmd("DMF", 500000);
    // The command was garbled on its way in as well, so it never reached the log as a command.
    EXPECT_TRUE(r.m.cmdLog.empty());
    // The right speed: understood again.
    SimSetLineBaud(r.m, 9600);
    // With the 500 ms of the failed command this makes 1.1 s, longer than the second after which
    // an unfinished command is dropped, so leftovers cannot spoil the next DMF.
    r.Listen(600000);
    r.Settle();
    std::vector<std::string> l = ReplyLines(r.m, r.Cmd("DMF"));
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].substr(0, 7), "F \"SAT\"");
    // A 7-bit frame garbles the same way.
    SimSetLineFrame(r.m, 7, 1);
    out = r.Listen(1000000);
    ASSERT_FALSE(out.empty());
    EXPECT_GE((unsigned char)out[0], 0x80);
}

} // namespace
