// The simulated meter's answers to each command on both models, the
// clock, zeroing, the idle display texts and the pacing of its bytes.
#include <gtest/gtest.h>

#include <cmath>

#include "simrun.h"

namespace {

// Drives the simulated meter directly, with no serial port between, and checks its replies, its
// clock, its idle text and the timing of its bytes. Most tests build a SimRun for a model, let it
// settle, send a command and compare the reply lines. Time is a plain microsecond counter, r.t,
// which the helpers or the test move on; the simulator gives out whatever is due by then. The
// tables pair a command with its exact reply, padding included, so a change in the reply layout
// shows up here.
struct CmdCase {
    int model;
    const char* cmd;
    const char* reply; // first reply line; "" for no answer
};

const int OT = SimOneTouch, PR = SimProfile;

// The settings line of the Profile holds letter and code pairs, while single queries give the
// display text. Commands that a model lacks, such as DM? on a One Touch II, and unknown ones such
// as XYZ get no answer at all.
const CmdCase ReadCases[] = {
    {OT, "DMF", "F \"SAT\",\"03/30/96\",\" 8:30:00 AM\""},
    {PR, "DMF", "F \"SAT\",\"03/30/96\",\" 8:30:00 AM\""},
    {PR, "DMS?", "S?,B0,C1,D0,E0,I0,L0,P0,R3,S9,T0,U0,X0"},
    {OT, "DMS?", ""},
    {OT, "DMSB?", "B \"BEEP\""},
    {OT, "DMSC?", "C \"RS-232\""},
    {OT, "DMSD?", "D \" M.D.Y.  \""},
    {OT, "DMSL?", "L \"ENGL.  \""},
    {OT, "DMSP?", "P \"DEC PT\""},
    {OT, "DMSR?", "R \"9600\""},
    {OT, "DMSS?", "S \"10\""},
    {OT, "DMST?", "T \"AM/PM \""},
    {OT, "DMSU?", "U \"MG/DL \""},
    {OT, "DMSE?", ""},
    {OT, "DMSI?", ""},
    {PR, "DMSE?", "E \"NOAVGS\""},
    {PR, "DMSI?", "I \"NOINSL\""},
    {PR, "DM?", "?V2.11 03/15/95"},
    {OT, "DM?", ""},
    {PR, "DM@", "@ \"PRF4711028\""},
    {OT, "DM@", ""},
    {PR, "DM^?", "^   0"},
    {OT, "DM^?", ""},
    {OT, "DMI", ""},
    {OT, "DMQ", ""},
    {PR, "XYZ", ""},
    {PR, "DMF1", ""},
};

TEST(MeterSimCommands, ReadRepliesOnBothModels)
{
    for (const CmdCase& c : ReadCases) {
        SCOPED_TRACE(std::string(c.model == PR ? "Profile " : "One Touch ") + c.cmd);
        SimRun r(c.model);
        r.Settle();
        std::vector<std::string> lines = ReplyLines(r.m, r.Cmd(c.cmd));
        if (!*c.reply) {
            // The message is built only when the check fails, and then there is at least one line,
            // so lines[0] exists.
            EXPECT_TRUE(lines.empty()) << lines[0];
        } else {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0], c.reply);
        }
        // Unanswered commands are expected in the log too, which tells a command that was received
        // and ignored from one that never arrived.
        ASSERT_FALSE(r.m.cmdLog.empty());
        EXPECT_EQ(r.m.cmdLog.back(), c.cmd);
    }
}

// A change command with its direct reply and, where the reply alone does not prove the change, a
// second command that reads the state back.
struct SetCase {
    int model;
    const char* cmd;
    const char* reply;
    const char* readCmd; // a read that shows the new state, or nullptr
    const char* readReply;
};

// A bad code is answered with the setting's letter and a question mark and leaves the old value,
// as DMSB2 shows. Calibration codes are upper-case hex digits one below the value: 9 gives 10, A
// gives 11, F gives 16, and a lower-case a is refused. DM^ differs: 250 is accepted, but 251 or a
// letter gives 0 instead of a refusal.
const SetCase SetCases[] = {
    {OT, "DMSB1", "B \"NOBEEP\"", "DMSB?", "B \"NOBEEP\""},
    {OT, "DMSB2", "B?", "DMSB?", "B \"BEEP\""},
    {OT, "DMSD1", "D \" D.M.Y.  \"", "DMF", "F \"SAT\",\"30/03/96\",\" 8:30:00 AM\""},
    {OT, "DMST1", "T \"24:00 \"", "DMF", "F \"SAT\",\"03/30/96\",\"08:30:00   \""},
    {OT, "DMSU1", "U \"MMOL/L\"", nullptr, nullptr},
    {OT, "DMSP1", "P \"COMMA \"", nullptr, nullptr},
    {OT, "DMSS9", "S \"10\"", nullptr, nullptr},
    {OT, "DMSSA", "S \"11\"", nullptr, nullptr},
    {OT, "DMSSF", "S \"16\"", nullptr, nullptr},
    {OT, "DMSSa", "S?", "DMSS?", "S \"10\""},
    {OT, "DMSL7", "L \"DEUTS. \"", nullptr, nullptr},
    {OT, "DMSL9", "L?", "DMSL?", "L \"ENGL.  \""},
    {PR, "DMSLH", "L \"PRCCK. \"", nullptr, nullptr},
    {PR, "DMSLJ", "L \"BRIT  \"", nullptr, nullptr},
    {PR, "DMSE1", "E \" AVGS \"", "DMS?", "S?,B0,C1,D0,E1,I0,L0,P0,R3,S9,T0,U0,X0"},
    {PR, "DMSI1", "I \" INSL \"", nullptr, nullptr},
    {OT, "DMSC0", "C \"RS-232\"", nullptr, nullptr},
    {PR, "DM^25", "^  25", "DM^?", "^  25"},
    {PR, "DM^250", "^ 250", nullptr, nullptr},
    {PR, "DM^251", "^   0", nullptr, nullptr},
    {PR, "DM^x", "^   0", nullptr, nullptr},
    {OT, "DMSE1", "", nullptr, nullptr},
};

TEST(MeterSimCommands, SettingsChangeAndReadBack)
{
    for (const SetCase& c : SetCases) {
        SCOPED_TRACE(std::string(c.model == PR ? "Profile " : "One Touch ") + c.cmd);
        SimRun r(c.model);
        r.Settle();
        std::vector<std::string> lines = ReplyLines(r.m, r.Cmd(c.cmd));
        if (!*c.reply) {
            EXPECT_TRUE(lines.empty());
            continue;
        }
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], c.reply);
        if (c.readCmd) {
            // The change command has used up some time, so the clock's starting point is moved to
            // the present before it is read.
            r.m.clockAtUs = r.t; // DMF below reads 08:30:00
            lines = ReplyLines(r.m, r.Cmd(c.readCmd));
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0], c.readReply);
        }
    }
}

TEST(MeterSimCommands, LanguageChangesTheIdleText)
{
    SimRun r(OT);
    r.Settle();
    r.Cmd("DMSL7");
    // The first line heard after the change must already be in the new language, without a restart
    // of the meter.
    EXPECT_EQ(SplitLines(r.Listen(1000000))[0], "EINLEG");
}

struct ClockCase {
    const char* cmd;
    bool ok;
};

// 1996 and 2000 are leap years and 2001 is not, so 29 February passes for the first two only. The
// layout is strict: two digits in each field, one space, and seconds present. Hour 24, minute 60
// and second 60 are just out of range.
const ClockCase ClockCases[] = {
    {"DMT01/05/96 08:05:00", true},   {"DMT12/31/99 23:59:59", true},
    {"DMT02/29/00 12:00:00", true},   {"DMT02/29/96 08:00:00", true},
    {"DMT01/01/14 00:00:00", true},   {"DMT02/29/01 12:00:00", false},
    {"DMT02/30/96 08:00:00", false},  {"DMT04/31/96 08:00:00", false},
    {"DMT13/01/96 08:00:00", false},  {"DMT00/10/96 08:00:00", false},
    {"DMT01/05/96 24:00:00", false},  {"DMT01/05/96 08:60:00", false},
    {"DMT01/05/96 08:05:60", false},  {"DMT01/05/1996 08:05:00", false},
    {"DMT01/05/96  08:05:00", false}, {"DMT01/05/96 08:05", false},
    {"DMT1/5/96 8:05:00", false},
};

TEST(MeterSimClock, SetValidatesAndRunsFromTheSetting)
{
    for (const ClockCase& c : ClockCases) {
        SCOPED_TRACE(c.cmd);
        SimRun r(OT);
        // The 24-hour display makes the reply repeat the time as it was typed, so the argument
        // itself can be used to build the expected text.
        r.m.set.timeFmt = 1;
        r.Settle();
        std::vector<std::string> lines = ReplyLines(r.m, r.Cmd(c.cmd, 1000000));
        ASSERT_EQ(lines.size(), 1u);
        const std::string arg = std::string(c.cmd).substr(3);
        if (c.ok) {
            // A space and a double quote, then the clock as just set.
            EXPECT_EQ(lines[0].substr(0, 3), "T \"");
            // The argument is split at its space: "01/05/96 08:05:00" must come back as
            // 01/05/96","08:05:00, the date and time fields with the quotes and comma between
            // them.
            EXPECT_NE(lines[0].find(arg.substr(0, 8) + "\",\"" + arg.substr(9)), std::string::npos)
                << lines[0];
            EXPECT_EQ(r.m.eventLog.back(), "clock set to " + arg);
        } else {
            EXPECT_EQ(lines[0], "T?");
            SimTime t = SimGetClock(r.m, r.t);
            // The date is packed into one number, 1996 * 10000 + 3 * 100 + 30 = 19960330, to show
            // that a refused setting left the clock on its starting day.
            EXPECT_EQ(t.year * 10000 + t.month * 100 + t.day, 19960330);
        }
    }
}

TEST(MeterSimClock, RunsOnAndReadsInTheDisplayFormats)
{
    SimRun r(PR);
    r.Settle();
    r.Cmd("DMT02/28/96 23:59:30", 1000000);
    r.Listen(64000000); // 65 s after the setting, give or take the reply
    std::vector<std::string> lines = ReplyLines(r.m, r.Cmd("DMF"));
    ASSERT_EQ(lines.size(), 1u);
    // 23:59:30 plus 65 s is 35 s past midnight. 1996 is a leap year, so the day after 28 February
    // is the 29th, and the 12-hour display writes hour 0 as 12 AM.
    EXPECT_EQ(lines[0], "F \"THU\",\"02/29/96\",\"12:00:35 AM\"");
    // The formats are set in the simulator's state, not by commands, so only the first DMF's
    // listening time lies between the readings: 35 s becomes 38 s.
    r.m.set.dateFmt = 1;
    r.m.set.timeFmt = 1;
    lines = ReplyLines(r.m, r.Cmd("DMF"));
    EXPECT_EQ(lines[0], "F \"THU\",\"29/02/96\",\"00:00:38   \"");
}

TEST(MeterSimCommands, ZeroClearsTheReadings)
{
    for (int model : {OT, PR}) {
        SimRun r(model);
        r.Settle();
        std::vector<std::string> lines = ReplyLines(r.m, r.Cmd("DMZ"));
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], "Z 005A");
        EXPECT_TRUE(r.m.readings.empty());
        lines = ReplyLines(r.m, r.Cmd(model == PR ? "DMI" : "DMP"));
        ASSERT_EQ(lines.size(), 1u);
        // After zeroing, a dump still answers, with a header that counts 000 and no record lines.
        EXPECT_EQ(lines[0].substr(0, 6), model == PR ? "I 000," : "P 000,");
    }
}

// The eight whole-line texts a One Touch II shows, and the seventeen
// prefixes a Profile's text begins with.
const char* const OneTouchWords[] = {"INSERT", "INSERT.", "INSER. ", "IN    ",
                                     "INSIRA", "SATTIN",  "EINLEG",  ")))   "};
const char* const ProfileWords[] = {"INSERT", "PONGA",  "INSER.", "CSIKOT", "  IN",   "SETT I",
                                    "W<OZYC", "INSIRA", "BBE;J",  "ASETA",  "SATTIN", "BANTI",
                                    ")))",    " VLOZ",  "INDS[T", "EINLEG", "BA^TE"};

bool ProfileIdle(const std::string& l)
{
    // A Profile's idle line looks like 0,"",0,"INSERT: a digit 0 to 3, an empty quoted field, a
    // digit 0 to 7, then the text from position 8. The length is tested first, as the later
    // indexing and compare calls need those characters to exist.
    if (l.size() < 9 || l.size() >= 64 || l[0] < '0' || l[0] > '3' ||
        l.compare(1, 4, ",\"\",") != 0 || l[5] < '0' || l[5] > '7' || l.compare(6, 2, ",\"") != 0)
        return false;
    for (const char* w : ProfileWords)
        if (l.compare(8, strlen(w), w) == 0)
            return true;
    return false;
}

TEST(MeterSimIdle, TextsOfEveryLanguageAreRecognisable)
{
    // The language codes are the digits, then A to J without I. Those above 8 exist only on the
    // Profile; letters sort after digits, so one comparison skips them for the One Touch II.
    for (char lang : std::string("0123456789ABCDEFGHJ")) {
        SCOPED_TRACE(std::string("language ") + lang);
        SimRun pr(PR);
        pr.m.set.lang = lang;
        for (const std::string& l : SplitLines(pr.Listen(2000000)))
            EXPECT_TRUE(ProfileIdle(l)) << l;
        if (lang > '8')
            continue;
        SimRun ot(OT);
        ot.m.set.lang = lang;
        std::vector<std::string> lines = SplitLines(ot.Listen(1200000));
        ASSERT_FALSE(lines.empty());
        for (const std::string& l : lines)
            EXPECT_TRUE(std::find(std::begin(OneTouchWords), std::end(OneTouchWords), l) !=
                        std::end(OneTouchWords))
                << l;
    }
}

TEST(MeterSimIdle, RepeatsTwiceASecondAndStopsForACommand)
{
    SimRun r(PR);
    // The first byte of each line, by time.
    std::vector<int64_t> starts;
    bool lineStart = true;
    uint8_t b;
    // 5000 steps of 1 ms make 5 s, in which a line every 500 ms gives ten starts. Times are known
    // only to the millisecond, hence the tolerance of 2 ms on the gaps.
    for (int i = 0; i < 5000; i++) {
        r.t += 1000;
        while (SimTake(r.m, &b, 1, r.t) == 1) {
            if (lineStart)
                starts.push_back(r.t);
            lineStart = b == '\n';
        }
    }
    ASSERT_EQ(starts.size(), 10u);
    for (size_t i = 1; i < starts.size(); i++)
        EXPECT_NEAR((double)(starts[i] - starts[i - 1]), 500000.0, 2000.0);

    // A command coming in cuts the display text short; nothing more comes
    // until the reply.
    r.Listen(r.m.nextIdleUs - r.t + 5000);
    SimFeed(r.m, (const uint8_t*)"DM", 2, r.t);
    std::string out = r.Listen(900000);
    EXPECT_LT(out.size(), 8u) << out;
    EXPECT_EQ(out.find('\n'), std::string::npos);
    // An unfinished command is forgotten after a second and the text resumes.
    out = r.Listen(1000000);
    EXPECT_TRUE(ProfileIdle(SplitLines(out)[0]));
    EXPECT_EQ(r.m.eventLog.back(), "unfinished command dropped: DM");
}

TEST(MeterSimPacing, OneCharacterPerTenBitTimes)
{
    for (long baud : {9600L, 2400L}) {
        SCOPED_TRACE(baud);
        SimRun r(OT);
        // The meter and the line must have the same speed, or the bytes would be garbled. Both are
        // set before Settle.
        r.m.meterBaud = baud;
        SimSetLineBaud(r.m, baud);
        r.Settle();
        r.Listen(1000000);
        std::string c = "DMP\r";
        SimFeed(r.m, (const uint8_t*)c.data(), 4, r.t);
        // Take byte by byte on a fine clock: each arrives one character
        // time after the one before.
        std::vector<int64_t> at;
        uint8_t b;
        // 2000 bytes fit within the default dump, where 49 record lines of 52 characters already
        // make 2548. Averaging over so many gaps evens out the 10 microsecond steps of the clock.
        while (at.size() < 2000) {
            r.t += 10;
            if (SimTake(r.m, &b, 1, r.t) == 1)
                at.push_back(r.t);
        }
        double per = (double)(at.back() - at.front()) / (double)(at.size() - 1);
        EXPECT_NEAR(per, 10e6 / (double)baud, 0.05 * 10e6 / (double)baud);
        // Ten bits per character give 1041.67 microseconds at 9600 baud and 4166.67 at 2400,
        // rounded to 1042 and 4167.
        EXPECT_EQ(SimCharUs(r.m), (int64_t)std::lround(10e6 / (double)baud));
    }
}

TEST(MeterSimPacing, BytesDueAreAllTakenAtOnceAfterALongStep)
{
    SimRun r(OT);
    r.Settle();
    SimFeed(r.m, (const uint8_t*)"DMF\r", 4, r.t);
    r.t += 200000; // 20 ms delay, then about 180 characters' time
    uint8_t buf[512];
    // Nothing was taken during the step, so this one call must both produce the reply and hand
    // over the bytes whose time has passed, up to the line end.
    int n = SimTake(r.m, buf, sizeof buf, r.t);
    std::string got((const char*)buf, n);
    EXPECT_EQ(got.rfind("F \"SAT\"", 0), 0u) << got;
    EXPECT_NE(got.find("\r\n"), std::string::npos);
}

} // namespace
