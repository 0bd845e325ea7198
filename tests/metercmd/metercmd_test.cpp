// glytab-meter's commands against the simulated meter in-process, on the
// tests' fake clock: their output, messages and exit statuses, the
// history they keep, and the commands they send.
#include "metercmd/run.h"

#include "dump/buffer.h"
#include "platform/clock.h"
#include "platform/uart/hostfactory.h"
#include "serial/port.h"
#include "support/fakehost.h"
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

// What one run leaves behind: the status RunMeterCmd returned and the text of the two streams
// passed to it. Text that goes to the process's own stderr is not in err.
struct Result {
    int status;
    std::string out, err;
};

// A test attaches a simulated meter, runs command lines through Run, then checks the Result, the
// files in dir and the meter's log. sim is null until Attach is called, and Sent reads through it,
// so a test that uses another host line, as MessagesNameThePortAndItsDevice does, must not call
// Sent.
struct MeterCmd : DumpScen {
    MeterSim* sim = nullptr;
    void SetUp() override
    {
        DumpScen::SetUp();
        // The open port is kept outside the fixture, so it is closed here and again in TearDown;
        // otherwise one test's line could carry over to the next.
        ClosePort();
        // The last argument 1 replaces values already in the environment, so the commands work on
        // paths under dir and not on the user's own. The tests look for the database under the
        // name given in GLYTAB_HISTORY.
        setenv("HOME", dir.c_str(), 1);
        setenv("XDG_DATA_HOME", (dir + "/xdg").c_str(), 1);
        setenv("GLYTAB_HISTORY", (dir + "/history.db").c_str(), 1);
    }
    void TearDown() override
    {
        SimDetachAll();
        ClosePort();
        // This also ends the "off" that ZeroOnlyWhatTheHistoryHolds puts in the variable; the next
        // SetUp names a database again.
        unsetenv("GLYTAB_HISTORY");
        DumpScen::TearDown();
    }
    // Ports count from 0 here, so 0 is COM1. Checks made through sim and Sent refer to the meter
    // attached last; tests that change meters within one body call Restart and ClosePort first.
    void Attach(int model) { sim = SimAttach(0, model); }
    // Takes the arguments after the program name. They come by value because the name is inserted
    // in front and RunMeterCmd is handed writable pointers into the strings.
    Result Run(std::vector<std::string> args)
    {
        args.insert(args.begin(), "glytab-meter");
        // The pointers lead into the strings of args, so args must not grow or change between this
        // loop and the end of RunMeterCmd.
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        // argv ends with a null pointer as main's does, but the count passed on is args.size(),
        // which leaves it out: {"clock"} gives a count of 2 and three pointers.
        argv.push_back(nullptr);
        char *o = nullptr, *e = nullptr;
        size_t on = 0, en = 0;
        // open_memstream sets the buffer pointer and the length only on a flush or close, so o, e,
        // on and en may be read only after both fclose calls. The buffers then belong to the
        // caller, hence the two free calls.
        FILE* out = open_memstream(&o, &on);
        FILE* err = open_memstream(&e, &en);
        Result r;
        r.status = RunMeterCmd(int(args.size()), argv.data(), out, err);
        fclose(out);
        fclose(err);
        r.out.assign(o, on);
        r.err.assign(e, en);
        free(o);
        free(e);
        return r;
    }
    // Counts the logged commands that begin with prefix, over all runs since the meter was
    // attached. A short prefix takes in a family: "DMSL" matches both DMSL7 and DMSLJ.
    int Sent(const std::string& prefix) const
    {
        // rfind with position 0 can match only at the very start, so a prefix found later in a
        // command does not count.
        return int(std::count_if(sim->cmdLog.begin(), sim->cmdLog.end(),
                                 [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
    }
};

// Counts newlines, so a last line without its newline is not counted; an expected count therefore
// also checks that the output ends its lines.
int Lines(const std::string& s) { return int(std::count(s.begin(), s.end(), '\n')); }

// Bad command lines are refused before the meter is touched.
TEST_F(MeterCmd, BadUsageIsStatus2AndSendsNothing)
{
    // Each row holds the arguments after the program name; the empty first row is a call with no
    // arguments at all.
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
        {"--port", "COM9", "clock"},
        {"--port", "com0", "clock"},
        {"--port=", "clock"},
        {"--verbose", "--frob", "clock"},
        // values no meter takes: refused before the line is opened
        {"set", "beeper=loud"},
        {"set", "calibration=17"},
        {"set", "data_marker=251"},
        {"set", "language=Klingon"},
        {"set", "units=mg/dl", "punctuation=colon"},
    };
    Attach(SimOneTouch);
    for (bool silent : {false, true}) {
        // a silent meter would keep a command that opened the line waiting
        sim->faults.silent = silent;
        for (const auto& c : cases) {
            std::string line;
            for (const std::string& a : c)
                line += a + " ";
            // Time is taken on the fake clock. A command that waited for the silent meter would
            // move it on by its time limit, so staying under one second shows that nothing waited.
            int64_t t0 = ClkNowUs();
            Result r = Run(c);
            EXPECT_EQ(r.status, MeterUsage) << line;
            EXPECT_EQ(r.out, "") << line;
            // the problem on one line, then where the usage is
            EXPECT_EQ(r.err.rfind("glytab-meter: ", 0), 0u) << line << r.err;
            EXPECT_EQ(Lines(r.err), 2) << line << r.err;
            EXPECT_NE(r.err.find("\nTry 'glytab-meter --help'\n"), std::string::npos)
                << line << r.err;
            EXPECT_EQ(r.err.find("usage:"), std::string::npos) << line;
            EXPECT_LT(ClkNowUs() - t0, 1000000) << line;
        }
    }
    // The meter is attached once for both passes, so this single check covers every case, with the
    // meter answering and with it silent.
    EXPECT_TRUE(sim->cmdLog.empty());
    // A message must also quote the value it refuses. These three runs still meet the silent
    // meter, as the loop leaves the fault set.
    EXPECT_NE(Run({"--port", "COM9", "clock"}).err.find("COM9"), std::string::npos);
    EXPECT_NE(Run({"set", "calibration=17"}).err.find("17"), std::string::npos);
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
        // Taken from the simulated meter, so the expected number of lines follows its readings
        // instead of a fixed figure.
        int records = int(sim->readings.size());
        bool prof = model == SimProfile;
        // One line for each reading and one header, plus the PROFILE: line on that model. A One
        // Touch II with 49 readings gives 50 lines.
        EXPECT_EQ(Lines(r.out), records + 1 + (prof ? 1 : 0));
        EXPECT_EQ(r.out.rfind(prof ? "PROFILE:\r\n" : " 0", 0), 0u) << r.out.substr(0, 80);
        EXPECT_EQ(Sent(prof ? "DMI" : "DMP"), 1);
        EXPECT_EQ(Sent("DMF"), 1); // the clock for the history's offset

        // The same download again, now to a file: it must match the first run's standard output
        // byte for byte. The relative name is expected to land in dir.
        Result again = Run({"--timeout", "5", "dump", "-o", "meter.dmp", "--no-history"});
        ASSERT_EQ(again.status, MeterDone) << again.err;
        EXPECT_EQ(ReadAll(dir + "/meter.dmp"), r.out);
        // The log spans both runs, so a count still at 1 means the second run added no clock
        // command.
        EXPECT_EQ(Sent("DMF"), 1) << "--no-history reads no clock";
    }
}

TEST_F(MeterCmd, DumpFormatsAreTheExportsOwn)
{
    Attach(SimOneTouch);
    // The format is given as a separate argument here and as --format=json below; both spellings
    // must work.
    Result csv = Run({"dump", "--format", "csv", "--no-history"});
    ASSERT_EQ(csv.status, MeterDone) << csv.err;
    EXPECT_EQ(csv.out.rfind("date_time,local_time,kind,", 0), 0u) << csv.out.substr(0, 80);
    // One heading line and one line for each reading.
    EXPECT_EQ(Lines(csv.out), int(sim->readings.size()) + 1);
    Result json = Run({"dump", "--format=json", "--no-history"});
    ASSERT_EQ(json.status, MeterDone) << json.err;
    EXPECT_EQ(json.out.rfind("{\"entries\":[", 0), 0u) << json.out.substr(0, 80);
}

// A meter set to 2010, the equivalent of 2027: the CSV and the JSON of
// the download give 2027 dates, by the offset of the clock read after it
// (with or without the history).
TEST_F(MeterCmd, DumpFormatsAtTheTrueTime)
{
    // tm_year counts from 1900 and tm_mon from 0, so this is 3 January 2027, 10:00.
    struct tm tm {};
    tm.tm_year = 127;
    tm.tm_mon = 0;
    tm.tm_mday = 3;
    tm.tm_hour = 10;
    ClkUseFake(timegm(&tm)); // TZ is UTC in the tests
    // The CSV patterns begin with the CR LF of the line before, which pins the date to the start
    // of a row; the JSON ones include the quotes around the whole string.
    const struct {
        std::vector<std::string> args;
        const char* first; // the newest reading's time
        const char* second;
    } cases[] = {
        {{"dump", "--format", "csv", "--no-history"},
         "\r\n2027-01-03T09:30:00+00:00,",
         "\r\n2027-01-02T08:00:00+00:00,"},
        {{"dump", "--format", "csv"},
         "\r\n2027-01-03T09:30:00+00:00,",
         "\r\n2027-01-02T08:00:00+00:00,"},
        {{"dump", "--format", "json", "--no-history"},
         "\"2027-01-03T09:30:00+00:00\"",
         "\"2027-01-02T08:00:00+00:00\""},
        {{"dump", "--format", "csv", "--meter-time"},
         "\r\n2010-01-03T09:30:00+00:00,",
         "\r\n2010-01-02T08:00:00+00:00,"},
    };
    for (const auto& c : cases) {
        Restart();
        ClosePort();
        // The clock is set afresh for each case, so that host and meter are the same 17 years
        // apart whatever time the previous run used up.
        ClkUseFake(timegm(&tm));
        Attach(SimOneTouch);
        sim->readings.clear();
        SimReading a;
        a.year = 2010, a.month = 1, a.day = 2, a.hour = 8, a.value = 120;
        SimReading b = a;
        b.day = 3, b.hour = 9, b.minute = 30, b.value = 98;
        // Stored oldest first, while the table lists the newest reading's time first.
        sim->readings = {a, b};
        // The meter stands at 3 January 2010, 10:00, against 2027 on the host, so its reading of
        // 2010-01-03 09:30 must come out as 2027-01-03 09:30.
        SimSetClock(*sim, {2010, 1, 3, 10, 0, 5, 0}, ClkNowUs());
        Result r = Run(c.args);
        ASSERT_EQ(r.status, MeterDone) << c.args[2] << r.err;
        EXPECT_NE(r.out.find(c.first), std::string::npos) << c.args[2] << r.out;
        EXPECT_NE(r.out.find(c.second), std::string::npos) << c.args[2] << r.out;
        // The year that must appear nowhere: 2010 once the times are corrected, 2027 when
        // --meter-time keeps the meter's own.
        const char* other = c.args.back() == "--meter-time" ? "2027-" : "2010-";
        EXPECT_EQ(r.out.find(other), std::string::npos) << c.args[2] << r.out;
        // One clock read in each case, even with --no-history or --meter-time; the raw dump with
        // --no-history does without it.
        EXPECT_EQ(Sent("DMF"), 1) << c.args[2];
    }
}

// -v says on stderr, in one line, what a command did; without it a
// command that succeeds is silent there.
TEST_F(MeterCmd, VerboseSaysWhatWasDone)
{
    // One meter and one history serve all the cases, so their order matters. The first dump stores
    // the readings, which lets zero pass without --force, and zero comes last because the dumps
    // expect 56 records.
    Attach(SimProfile);
    const struct {
        std::vector<std::string> args;
        // Compared as the start of the message after the program name. The first row has no
        // newline, which leaves the rest of its line open.
        const char* line;
    } cases[] = {
        {{"dump", "-o", "m.dmp"}, "dump: 56 records from COM1 to m.dmp, 0 new in the history "},
        {{"dump", "--no-history"}, "dump: 56 records from COM1\n"},
        {{"clock"}, "clock: read from COM1\n"},
        {{"clock", "--set", "12/25/99 17:05"}, "clock: 12/25/99 17:05:00 set on COM1\n"},
        {{"status"}, "status: read from COM1\n"},
        {{"set", "beeper=nobeep", "units=mmol/l"}, "set: 2 settings changed on COM1\n"},
        {{"zero", "--yes"}, "zero: the readings cleared on COM1\n"},
    };
    for (const auto& c : cases) {
        // Each command runs twice, first without -v. That is why the verbose dump reports 0 new
        // records: the quiet one has already put them in the history.
        Result quiet = Run(c.args);
        ASSERT_EQ(quiet.status, MeterDone) << c.args[0] << quiet.err;
        EXPECT_EQ(quiet.err, "") << c.args[0];
        std::vector<std::string> v = c.args;
        v.insert(v.begin(), "-v");
        Result r = Run(v);
        ASSERT_EQ(r.status, MeterDone) << c.args[0] << r.err;
        EXPECT_EQ(r.err.rfind(std::string("glytab-meter: ") + c.line, 0), 0u) << r.err;
        EXPECT_EQ(Lines(r.err), 1) << r.err;
    }
}

// Every message about the line names the port and its device; a silent
// meter on the default port lists which device each COM port is.
TEST_F(MeterCmd, MessagesNameThePortAndItsDevice)
{
    // Static, so the lambdas below can name it without a capture and the pointer they return stays
    // good after this test ends.
    static const FakeHostLine quiet{}; // opens, hears nothing: a silent meter
    const struct {
        std::vector<std::string> args;
        int status;
        std::vector<std::string> said;
        bool map; // the COM ports' devices listed
    } cases[] = {
        {{"--timeout", "1", "clock"},
         MeterSilent,
         {"no meter answered within 1 seconds on COM1 (/dev/ttyS0)\n",
          "glytab-meter: COM1 is /dev/ttyS0, COM2 is /dev/ttyUSB0, COM3 and COM4 have no device"
          " (--port picks another)\n"},
         true},
        {{"--port", "COM1", "--timeout", "1", "status"},
         MeterSilent,
         {"no meter answered within 1 seconds on COM1 (/dev/ttyS0)\n"},
         false},
        {{"--port", "COM2", "clock"},
         MeterNoPort,
         {"COM2 (/dev/ttyUSB0) is not available.\n"},
         false},
        {{"--port", "COM3", "dump"},
         MeterNoPort,
         {"glytab-meter: COM3 is not available.\n"},
         false},
    };
    for (const auto& c : cases) {
        // Ports count from 0. COM1 has a device and a line, COM2 a device path but no line, and
        // COM3 and COM4 neither; this yields the silent meter, the refusal that names a device and
        // the one that has none to name.
        UseFakeHost(
            {[](int com) { return com == 0; }, [](int com) { return com == 0 ? &quiet : nullptr; },
             [](int com) {
                 return std::string(com == 0 ? "/dev/ttyS0" : com == 1 ? "/dev/ttyUSB0" : "");
             }});
        Result r = Run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[1] << r.err;
        for (const std::string& s : c.said)
            EXPECT_NE(r.err.find(s), std::string::npos) << c.args[1] << ": " << r.err;
        // Compares found with expected, so it fails both when the list is missing and when it
        // appears for a port named with --port, even if that port is COM1.
        EXPECT_EQ(r.err.find("have no device") != std::string::npos, c.map) << r.err;
        ClosePort();
    }
    // a device path is named as it was given (the device's reason follows
    // it on the process's stderr, from PcStop)
    std::string none = dir + "/none";
    // This makes the path COM1's device, so the last check would catch a message that turned the
    // path back into the port's name.
    setenv("GLYTAB_COM1", none.c_str(), 1); // before the map is made
    SimDetachAll();
    Result r = Run({"--port", none, "status"});
    // Cleared here because TearDown does not touch this variable.
    unsetenv("GLYTAB_COM1");
    EXPECT_EQ(r.status, MeterNoPort);
    EXPECT_NE(r.err.find("glytab-meter: " + none + " is not available.\n"), std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("COM1"), std::string::npos) << r.err;
}

// A download that does not verify: status 1, glytab's own message, the
// existing file as it was.
TEST_F(MeterCmd, UnverifiedDumpLeavesTheFile)
{
    struct Case {
        const char* name;
        std::function<void(MeterSim*)> fault;
        const char* message;
    };
    // The meter holds 49 readings. countDelta 2 makes the header announce 51 while 49 arrive;
    // cutAfter 10 lets 10 of the announced 49 through. badCksumLine counts the header as 0, so 3
    // is the third record.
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
        // Known contents, so that a run which opened the file for writing before the download was
        // verified would show up as a changed file.
        WriteAll(dir + "/keep.dmp", "old\n");
        Result r = Run({"dump", "-o", "keep.dmp"});
        EXPECT_EQ(r.status, MeterBadDump) << c.name;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
        EXPECT_EQ(ReadAll(dir + "/keep.dmp"), "old\n") << c.name;
        // No earlier run in this test succeeds, so a database here could only come from the bad
        // download.
        EXPECT_FALSE(Exists(dir + "/history.db")) << c.name;
    }
}

// A silent meter ends every command with status 4 once the time limit
// has passed, within a second of it.
TEST_F(MeterCmd, SilentMeterTimesOut)
{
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
        // The limit is shorter than a test would tolerate in real time, but it passes on the fake
        // clock; took must fall from 3000000 up to, but not including, 4000000 microseconds.
        std::vector<std::string> args = {"--timeout", "3"};
        args.insert(args.end(), c.begin(), c.end());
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
    // The first 17 characters end at the colon after the minutes; the seconds are left out because
    // the clock runs on while the command is sent.
    EXPECT_EQ(r.out.substr(0, 17), "1996-03-30T08:30:") << r.out;

    // A two-digit year 26 means 2026, which is refused, or becomes 2009 with --equivalent-year. A
    // four-digit 2084 must be refused too, not cut down to 84 and taken for 1984. For "now" the
    // expected command stops at the minutes, as the seconds depend on the running clock.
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
        // the form clock prints
        {{"clock", "--set", "1999-12-25T17:05"}, MeterDone, "DMT12/25/99 17:05:00"},
        {{"clock", "--set", "2000-02-29T01:02:03"}, MeterDone, "DMT02/29/00 01:02:03"},
        {{"clock", "--set", "1996-03-30 08:30:00"}, MeterDone, "DMT03/30/96 08:30:00"},
        {{"clock", "--set", "1996-02-30T10:00"}, MeterUsage, ""},
        {{"clock", "--set", "2084-01-01T10:00"}, MeterUsage, ""},
        {{"clock", "--set", "2026-01-01T10:00", "--equivalent-year"},
         MeterDone,
         "DMT01/01/09 10:00:00"},
    };
    for (const auto& c : cases) {
        // The meter stays attached through all the cases, so only the commands logged from this
        // index on belong to the case.
        size_t before = sim->cmdLog.size();
        Result s = Run(c.args);
        EXPECT_EQ(s.status, c.status) << c.args[2] << ": " << s.err;
        std::string dmt;
        for (size_t i = before; i < sim->cmdLog.size(); ++i)
            if (sim->cmdLog[i].rfind("DMT", 0) == 0)
                dmt = sim->cmdLog[i];
        EXPECT_EQ(dmt.substr(0, strlen(c.sent)), c.sent) << c.args[2];
        // Needed beside the comparison above, which compares nothing when sent is "" and would let
        // an unwanted DMT through.
        EXPECT_EQ(dmt.empty(), !*c.sent) << c.args[2];
    }
    // what clock prints, clock --set takes back
    std::string printed = Run({"clock"}).out;
    // Drops the newline, which would otherwise be part of the argument.
    printed.pop_back();
    ASSERT_EQ(Run({"clock", "--set", printed}).status, MeterDone);
    EXPECT_EQ(Run({"clock"}).out.substr(0, 16), printed.substr(0, 16));
}

// 2026 is beyond the meter's clock: refused with the range named, or set
// as 2009, whose 1 January is a Thursday too.
TEST_F(MeterCmd, ClockYearBeyondTheMeter)
{
    Attach(SimProfile);
    struct tm tm {};
    // 25 December 2026, 17:05. The -1 in tm_isdst leaves it to mktime to find whether summer time
    // applies.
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
    Result e = Run({"clock", "--set", "now", "--equivalent-year"});
    ASSERT_EQ(e.status, MeterDone) << e.err;
    EXPECT_NE(e.err.find("setting 2009"), std::string::npos) << e.err;
    // Only the year changes: 25 December is a Friday in 2009 as in 2026. The prefix stops before
    // the seconds.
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
    // The whole text is compared, so the order of the settings and the absence of any Profile
    // setting are checked as well.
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
    // numbers as numbers
    for (const char* n : {"\"calibration\":10,", "\"data_marker\":0,", "\"baud_rate\":9600,"})
        EXPECT_NE(j.out.find(n), std::string::npos) << n << j.out;
    // The JSON too must end with a newline.
    EXPECT_EQ(j.out.back(), '\n');
}

TEST_F(MeterCmd, SetFollowsTheChangeScreen)
{
    Attach(SimProfile);
    // Names match in any case and are printed back in the meter's spelling: NoBeep gives NOBEEP. A
    // language may be given by name or by its code, so j is sent as DMSLJ and reported as British.
    // Refused values have "" for both the command and the output.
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
        // Looks for the exact command, not a prefix, and only among those logged since before. An
        // empty sent skips the search and counts as not sent.
        bool sent = *c.sent && std::find(sim->cmdLog.begin() + long(before), sim->cmdLog.end(),
                                         c.sent) != sim->cmdLog.end();
        EXPECT_EQ(sent, *c.sent != 0) << c.arg;
    }
    // a One Touch II has no Profile settings, and only languages 0-8
    Restart();
    ClosePort();
    Attach(SimOneTouch);
    EXPECT_EQ(Run({"set", "insulin_prompt=INSL"}).status, MeterUsage);
    EXPECT_EQ(Run({"set", "language=Danish"}).status, MeterUsage);
    // Only the setting commands are ruled out here, not all traffic, since whether these two
    // values are valid depends on the model.
    EXPECT_EQ(Sent("DMSI"), 0);
    EXPECT_EQ(Sent("DMSL"), 0);
}

// zero clears the meter only when the history holds every reading, or
// when forced; without the history it asks no download.
TEST_F(MeterCmd, ZeroOnlyWhatTheHistoryHolds)
{
    Attach(SimOneTouch);
    Result r = Run({"zero", "--yes"});
    EXPECT_EQ(r.status, MeterUsage);
    EXPECT_NE(r.err.find("49 of the meter's 49 readings are not in the history"), std::string::npos)
        << r.err;
    EXPECT_EQ(Sent("DMZ"), 0);

    // This dump also stores the readings in the history, which is what makes the same zero command
    // acceptable on the next line.
    ASSERT_EQ(Run({"dump", "-o", "saved.dmp"}).status, MeterDone);
    Result z = Run({"zero", "--yes"});
    EXPECT_EQ(z.status, MeterDone) << z.err;
    // A total of 1 for both attempts: the refused one sent no DMZ.
    EXPECT_EQ(Sent("DMZ"), 1);
    EXPECT_TRUE(sim->readings.empty());

    Restart();
    ClosePort();
    Attach(SimOneTouch);
    EXPECT_EQ(Run({"zero", "--yes", "--force"}).status, MeterDone);
    // --force skips the comparison with the history, so no download is needed first.
    EXPECT_EQ(Sent("DMP"), 0);
    EXPECT_EQ(Sent("DMZ"), 1);

    Restart();
    ClosePort();
    Attach(SimOneTouch);
    setenv("GLYTAB_HISTORY", "off", 1);
    // Removes any database left by the dump above, so the last check shows that zero makes none
    // while the history is off.
    remove((dir + "/history.db").c_str());
    EXPECT_EQ(Run({"zero", "--yes"}).status, MeterDone);
    EXPECT_EQ(Sent("DMP"), 0);
    EXPECT_FALSE(Exists(dir + "/history.db"));
}

} // namespace
