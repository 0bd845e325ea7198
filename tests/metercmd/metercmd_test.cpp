// glytab-meter's commands against the simulated meter in-process, on the
// tests' fake clock: their output, messages and exit statuses, the
// history they keep, and the commands they send.
#include "metercmd/run.h"

#include "dump/buffer.h"
#include "platform/clock.h"
#include "serial/port.h"
#include "support/scen.h"
#include "support/simline.h"
#include "support/testcon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace {

// Runs the meter command in-process against a simulated meter and checks its exit status, its two
// output streams and the commands that reached the meter. A test attaches a model, may plant a
// fault in it, and calls Run, which gives back a Result; the simulator's command log then shows
// what was sent. Attach must come before Run and Sent, because both the faults and the log belong
// to the simulator it returns. Tests that need a second meter call Restart and ClosePort first,
// then attach again, which also starts the counts anew.
struct Result {
    int status;
    std::string out, err;
};

struct MeterCmd : DumpScen {
    MeterSim* sim = nullptr;
    // The environment is set after the base class has run, since the paths are built from its dir.
    // This keeps the history and data files of a test inside its own directory.
    void SetUp() override
    {
        DumpScen::SetUp();
        ClosePort();
        setenv("HOME", dir.c_str(), 1);
        setenv("XDG_DATA_HOME", (dir + "/xdg").c_str(), 1);
        setenv("GLYTAB_HISTORY", (dir + "/history.db").c_str(), 1);
    }
    void TearDown() override
    {
        // The simulators are detached before the port is closed and the base class cleans up.
        // Unsetting the history variable also undoes the "off" that the zero test puts there.
        SimDetachAll();
        ClosePort();
        unsetenv("GLYTAB_HISTORY");
        DumpScen::TearDown();
    }
    void Attach(int model) { sim = SimAttach(0, model); }
    Result Run(std::vector<std::string> args)
    {
        // The arguments are taken by value because argv needs writable strings. The program name
        // goes in before the pointers are collected: an insertion afterwards could move the
        // strings and leave argv pointing at freed memory.
        args.insert(args.begin(), "glytab-meter");
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        // argv ends in a null pointer as main's does, but argc is taken from args and so does not
        // count it.
        argv.push_back(nullptr);
        char *o = nullptr, *e = nullptr;
        size_t on = 0, en = 0;
        FILE* out = open_memstream(&o, &on);
        FILE* err = open_memstream(&e, &en);
        Result r;
        r.status = RunMeterCmd(int(args.size()), argv.data(), out, err);
        // The stream buffers and their sizes are only dependable after a flush or close, so both
        // streams are closed before the text is copied. The buffers come from malloc and are freed
        // here; copying by length keeps any zero bytes in the output.
        fclose(out);
        fclose(err);
        r.out.assign(o, on);
        r.err.assign(e, en);
        free(o);
        free(e);
        return r;
    }
    int Sent(const std::string& prefix) const
    {
        // rfind with position 0 can match only at the start, so "DMSL" counts "DMSL7" and "DMSLJ"
        // but not a command that merely contains those letters. The count covers the whole life of
        // the attached simulator, not just the last Run.
        return int(std::count_if(sim->cmdLog.begin(), sim->cmdLog.end(),
                                 [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
    }
};

int Lines(const std::string& s) { return int(std::count(s.begin(), s.end(), '\n')); }

// Bad command lines are refused before the meter is touched.
TEST_F(MeterCmd, BadUsageIsStatus2AndSendsNothing)
{
    // The empty case runs the program name alone. The set cases cover a missing pair, an unknown
    // name and two settings that may not be changed; zero is refused without --yes, even when
    // --force is given.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frob"},
        {"--timeout", "0", "clock"},
        {"--timeout", "soon", "clock"},
        {"--port"},
        {"dump", "--format", "xml"},
        {"dump", "-o"},
        {"clock", "--equivalent-year"},
        {"clock", "--set"},
        {"status", "--yaml"},
        {"set"},
        {"set", "colour=red"},
        {"set", "baud_rate=2400"},
        {"set", "comm_mode=ttl"},
        {"zero"},
        {"zero", "--force"},
    };
    Attach(SimOneTouch);
    for (const auto& c : cases) {
        std::string line;
        for (const std::string& a : c)
            line += a + " ";
        Result r = Run(c);
        EXPECT_EQ(r.status, MeterUsage) << line;
        EXPECT_EQ(r.out, "") << line;
        EXPECT_EQ(r.err.rfind("glytab-meter: ", 0), 0u) << line << r.err;
    }
    // One simulator serves the whole loop, so a single empty log at the end proves that none of
    // these command lines sent anything.
    EXPECT_TRUE(sim->cmdLog.empty());
    EXPECT_NE(Run({"set", "baud_rate=2400"}).err.find("Changing the baud rate is not permitted."),
              std::string::npos);
}

// The raw dump as the dump menu's F writes it, on both models; the
// history gets its records and the meter's clock offset.
TEST_F(MeterCmd, DumpWritesTheRawFileAndTheHistory)
{
    for (int model : {SimOneTouch, SimProfile}) {
        Restart();
        ClosePort();
        Attach(model);
        Result r = Run({"dump"});
        ASSERT_EQ(r.status, MeterDone) << r.err;
        EXPECT_EQ(r.err, ""); // stderr no terminal: no progress
        int records = int(sim->readings.size());
        bool prof = model == SimProfile;
        // One header line and one line per record, plus the PROFILE: line that stands before a
        // Profile's dump: 49 readings on a One Touch II give 50 lines.
        EXPECT_EQ(Lines(r.out), records + 1 + (prof ? 1 : 0));
        EXPECT_EQ(r.out.rfind(prof ? "PROFILE:\r\n" : " 0", 0), 0u) << r.out.substr(0, 80);
        EXPECT_EQ(Sent(prof ? "DMI" : "DMP"), 1);
        EXPECT_EQ(Sent("DMF"), 1); // the clock for the history's offset

        // The second run must give the same bytes through -o as the first gave on stdout. The
        // relative name is expected to land in dir. The DMF count staying at 1 shows that the
        // clock is read for the history alone.
        Result again = Run({"--timeout", "5", "dump", "-o", "meter.dmp", "--no-history"});
        ASSERT_EQ(again.status, MeterDone) << again.err;
        EXPECT_EQ(ReadAll(dir + "/meter.dmp"), r.out);
        EXPECT_EQ(Sent("DMF"), 1) << "--no-history reads no clock";
    }
}

TEST_F(MeterCmd, DumpFormatsAreTheExportsOwn)
{
    Attach(SimOneTouch);
    Result csv = Run({"dump", "--format", "csv", "--no-history"});
    ASSERT_EQ(csv.status, MeterDone) << csv.err;
    EXPECT_EQ(csv.out.rfind("date_time,local_time,kind,", 0), 0u) << csv.out.substr(0, 80);
    // One heading line, then one line per reading. The heading is compared only by its first three
    // columns, so columns added after them do not break the test.
    EXPECT_EQ(Lines(csv.out), int(sim->readings.size()) + 1);
    Result json = Run({"dump", "--format=json", "--no-history"});
    ASSERT_EQ(json.status, MeterDone) << json.err;
    EXPECT_EQ(json.out.rfind("{\"entries\":[", 0), 0u) << json.out.substr(0, 80);
}

// A download that does not verify: status 1, glytab's own message, the
// existing file as it was.
TEST_F(MeterCmd, UnverifiedDumpLeavesTheFile)
{
    // A fault to plant in the simulator and the message it must lead to. The fault is a function
    // because it has to be applied to the simulator that Attach creates anew for each case.
    struct Case {
        const char* name;
        std::function<void(MeterSim*)> fault;
        const char* message;
    };
    const Case cases[] = {
        {"cksum", [](MeterSim* m) { m->faults.badCksumLine = 3; },
         "glytab-meter: Checksum doesn't match for dump record 3."},
        {"count", [](MeterSim* m) { m->faults.countDelta = 2; },
         "glytab-meter: Dump length incorrect: 51 records expected, 49 received.\n"},
        {"cut", [](MeterSim* m) { m->faults.cutAfter = 10; },
         "glytab-meter: Dump length incorrect: 49 records expected, 10 received.\n"},
        {"header cksum", [](MeterSim* m) { m->faults.badCksumLine = 0; },
         "glytab-meter: Checksum doesn't match for dump header record."},
    };
    for (const Case& c : cases) {
        Restart();
        ClosePort();
        Attach(SimOneTouch);
        c.fault(sim);
        // The file is written before the run so that its old text shows whether a failed download
        // touched it. The history must not even have been created.
        WriteAll(dir + "/keep.dmp", "old\n");
        Result r = Run({"dump", "-o", "keep.dmp"});
        EXPECT_EQ(r.status, MeterBadDump) << c.name;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
        EXPECT_EQ(ReadAll(dir + "/keep.dmp"), "old\n") << c.name;
        EXPECT_FALSE(Exists(dir + "/history.db")) << c.name;
    }
}

// A silent meter ends every command with status 4 once the time limit
// has passed, within a second of it.
TEST_F(MeterCmd, SilentMeterTimesOut)
{
    // These cover the reading commands as well as those that change the meter. zero has both of
    // its options here, so that it gets past its own refusals and really waits for the meter.
    const std::vector<std::vector<std::string>> cases = {
        {"dump"},
        {"clock"},
        {"clock", "--set", "now"},
        {"status"},
        {"set", "beeper=beep"},
        {"zero", "--yes", "--force"},
    };
    for (const auto& c : cases) {
        Restart();
        ClosePort();
        Attach(SimOneTouch);
        sim->faults.silent = true;
        std::vector<std::string> args = {"--timeout", "3"};
        args.insert(args.end(), c.begin(), c.end());
        // Time is taken from the same fake clock the command waits on, so the limit of 3 s can be
        // checked as 3000000 to just under 4000000 microseconds without really waiting.
        int64_t t0 = ClkNowUs();
        Result r = Run(args);
        int64_t took = ClkNowUs() - t0;
        EXPECT_EQ(r.status, MeterSilent) << c[0];
        EXPECT_NE(r.err.find("no meter answered within 3 seconds"), std::string::npos) << r.err;
        EXPECT_GE(took, 3000000) << c[0];
        EXPECT_LT(took, 4000000) << c[0];
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(MeterCmd, ClockReadsAndSets)
{
    Attach(SimOneTouch);
    Result r = Run({"clock"});
    ASSERT_EQ(r.status, MeterDone) << r.err;
    // The comparison stops after the minutes, since the seconds depend on how long the exchange
    // took.
    EXPECT_EQ(r.out.substr(0, 17), "1996-03-30T08:30:") << r.out;

    // Two-digit years 99 and 00 are taken as 1999 and 2000, and 29 February 2000 exists. "now"
    // sends 08:25 while the meter itself reads 08:30, so the time sent is the computer's. A date
    // that does not exist, or a year the meter cannot hold, must be refused without a DMT.
    const struct {
        std::vector<std::string> args;
        int status;
        const char* sent; // the DMT command, "" none
    } cases[] = {
        {{"clock", "--set", "12/25/99 17:05"}, MeterDone, "DMT12/25/99 17:05:00"},
        {{"clock", "--set", "02/29/00 01:02:03"}, MeterDone, "DMT02/29/00 01:02:03"},
        {{"clock", "--set", "now"}, MeterDone, "DMT03/30/96 08:25"},
        {{"clock", "--set", "02/30/96 10:00"}, MeterUsage, ""},
        {{"clock", "--set", "13/01/96 10:00"}, MeterUsage, ""},
        {{"clock", "--set", "01/01/26 10:00"}, MeterUsage, ""},
        {{"clock", "--set", "01/01/26 10:00", "--equivalent-year"},
         MeterDone,
         "DMT01/01/09 10:00:00"},
    };
    for (const auto& c : cases) {
        size_t before = sim->cmdLog.size();
        Result s = Run(c.args);
        EXPECT_EQ(s.status, c.status) << c.args[2] << ": " << s.err;
        std::string dmt;
        // Only commands logged since this run began are searched, as the simulator is shared by
        // the cases.
        for (size_t i = before; i < sim->cmdLog.size(); ++i)
            if (sim->cmdLog[i].rfind("DMT", 0) == 0)
                dmt = sim->cmdLog[i];
        EXPECT_EQ(dmt.substr(0, strlen(c.sent)), c.sent) << c.args[2];
        // Needed beside the prefix check: with nothing expected, the prefix has length 0 and would
        // match any DMT that was sent.
        EXPECT_EQ(dmt.empty(), !*c.sent) << c.args[2];
    }
}

// 2026 is beyond the meter's clock: refused with the range named, or set
// as 2009, whose 1 January is a Thursday too.
TEST_F(MeterCmd, ClockYearBeyondTheMeter)
{
    Attach(SimProfile);
    struct tm tm {};
    // tm_year counts from 1900, so 126 is 2026, and tm_mon counts from 0, so 11 is December.
    // tm_isdst of -1 leaves mktime to work out summer time for the local zone.
    tm.tm_year = 126;
    tm.tm_mon = 11;
    tm.tm_mday = 25;
    tm.tm_hour = 17;
    tm.tm_min = 5;
    tm.tm_isdst = -1;
    ClkUseFake(mktime(&tm));
    Result r = Run({"clock", "--set", "now"});
    EXPECT_EQ(r.status, MeterUsage);
    EXPECT_NE(r.err.find("1984-2014"), std::string::npos) << r.err;
    EXPECT_EQ(Sent("DMT"), 0);
    // 2026 and 2009 both have 365 days and start on the same weekday, so 25 December falls on a
    // Friday in either. The year changes but the weekday the meter shows stays right.
    Result e = Run({"clock", "--set", "now", "--equivalent-year"});
    ASSERT_EQ(e.status, MeterDone) << e.err;
    EXPECT_NE(e.err.find("setting 2009"), std::string::npos) << e.err;
    ASSERT_EQ(Sent("DMT12/25/09 17:05:"), 1);
    Result back = Run({"clock"});
    EXPECT_EQ(back.out.substr(0, 16), "2009-12-25T17:05") << back.out;
    // the meter's own weekday for the date it was given
    EXPECT_NE(std::find_if(sim->cmdLog.begin(), sim->cmdLog.end(),
                           [](const std::string& c) { return c == "DMF"; }),
              sim->cmdLog.end());
}

TEST_F(MeterCmd, StatusAsInspectShowsIt)
{
    Attach(SimOneTouch);
    Result r = Run({"status"});
    ASSERT_EQ(r.status, MeterDone) << r.err;
    // The whole text is compared, so the order of the settings and the spelling of their values
    // are fixed too. Padding in the meter's replies is gone: it sends " M.D.Y.  " and M.D.Y. is
    // printed.
    EXPECT_EQ(r.out, "beeper=BEEP\ncalibration=10\ndate_format=M.D.Y.\nlanguage=English\n"
                     "comm_mode=RS-232\npunctuation=DEC PT\nbaud_rate=9600\n"
                     "time_format=AM/PM\nunits=MG/DL\n");
    Restart();
    ClosePort();
    Attach(SimProfile);
    Result j = Run({"status", "--json"});
    ASSERT_EQ(j.status, MeterDone) << j.err;
    EXPECT_EQ(j.out.rfind("{\"beeper\":\"BEEP\",", 0), 0u) << j.out;
    EXPECT_NE(j.out.find("\"serial\":\""), std::string::npos) << j.out;
    EXPECT_NE(j.out.find("\"version\":\"V2.11 03/15/95\""), std::string::npos) << j.out;
    EXPECT_EQ(j.out.back(), '\n');
}

TEST_F(MeterCmd, SetFollowsTheChangeScreen)
{
    Attach(SimProfile);
    // Values match in any letter case and are printed in the meter's spelling. Calibration is sent
    // as one hex digit, one less than the value: 16 goes out as F, and 17 would need a second
    // digit. A language may be given by name or by its code, so j selects British.
    const struct {
        const char* arg;
        int status;
        const char* sent;
        const char* out;
    } cases[] = {
        {"beeper=NoBeep", MeterDone, "DMSB1", "beeper=NOBEEP\n"},
        {"units=mmol/l", MeterDone, "DMSU1", "units=MMOL/L\n"},
        {"calibration=16", MeterDone, "DMSSF", "calibration=16\n"},
        {"data_marker=250", MeterDone, "DM^250", "data_marker=250\n"},
        {"language=German", MeterDone, "DMSL7", "language=German\n"},
        {"language=j", MeterDone, "DMSLJ", "language=British\n"},
        {"beeper=loud", MeterUsage, "", ""},
        {"calibration=17", MeterUsage, "", ""},
        {"data_marker=251", MeterUsage, "", ""},
        {"language=Klingon", MeterUsage, "", ""},
    };
    for (const auto& c : cases) {
        size_t before = sim->cmdLog.size();
        Result r = Run({"set", c.arg});
        EXPECT_EQ(r.status, c.status) << c.arg << ": " << r.err;
        EXPECT_EQ(r.out, c.out) << c.arg;
        // The command must match in full here, and the search starts where this run's commands
        // begin, so an earlier case cannot satisfy it.
        bool sent = *c.sent && std::find(sim->cmdLog.begin() + long(before), sim->cmdLog.end(),
                                         c.sent) != sim->cmdLog.end();
        EXPECT_EQ(sent, *c.sent != 0) << c.arg;
    }
    // a One Touch II has no Profile settings, and only languages 0-8
    Restart();
    ClosePort();
    Attach(SimOneTouch);
    // These settings exist on the Profile, so the refusal depends on the model attached. The two
    // counts show that no change was attempted.
    EXPECT_EQ(Run({"set", "insulin_prompt=INSL"}).status, MeterUsage);
    EXPECT_EQ(Run({"set", "language=Danish"}).status, MeterUsage);
    EXPECT_EQ(Sent("DMSI"), 0);
    EXPECT_EQ(Sent("DMSL"), 0);
}

// zero clears the meter only when the history holds every reading, or
// when forced; without the history it asks no download.
TEST_F(MeterCmd, ZeroOnlyWhatTheHistoryHolds)
{
    Attach(SimOneTouch);
    // The history is still empty, so none of the 49 readings are held. The refusal has the usage
    // status and comes before any DMZ.
    Result r = Run({"zero", "--yes"});
    EXPECT_EQ(r.status, MeterUsage);
    EXPECT_NE(r.err.find("49 of the meter's 49 readings are not in the history"), std::string::npos)
        << r.err;
    EXPECT_EQ(Sent("DMZ"), 0);

    // The plain dump stores the readings in the history as well as in the file, and it is the
    // history that lets the next zero go ahead.
    ASSERT_EQ(Run({"dump", "-o", "saved.dmp"}).status, MeterDone);
    Result z = Run({"zero", "--yes"});
    EXPECT_EQ(z.status, MeterDone) << z.err;
    EXPECT_EQ(Sent("DMZ"), 1);
    EXPECT_TRUE(sim->readings.empty());

    Restart();
    ClosePort();
    Attach(SimOneTouch);
    EXPECT_EQ(Run({"zero", "--yes", "--force"}).status, MeterDone);
    // With --force there is nothing to compare, so the readings are not downloaded first.
    EXPECT_EQ(Sent("DMP"), 0);
    EXPECT_EQ(Sent("DMZ"), 1);

    Restart();
    ClosePort();
    Attach(SimOneTouch);
    setenv("GLYTAB_HISTORY", "off", 1);
    // The dump above created this file. It has to go first, or the last check could not show that
    // a run with the history off leaves none behind.
    remove((dir + "/history.db").c_str());
    EXPECT_EQ(Run({"zero", "--yes"}).status, MeterDone);
    EXPECT_EQ(Sent("DMP"), 0);
    EXPECT_FALSE(Exists(dir + "/history.db"));
}

} // namespace
