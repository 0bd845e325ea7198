// Loading the simulated meter's readings: its own text format, a raw
// dump file read back into the same dump, and the errors of both.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "simrun.h"

namespace {

// Feeds text to SimLoadReadings and files to SimLoadReadingsFile, then checks the readings,
// settings and error text they leave. Good input is checked field by field, and bad input runs
// through a table of texts with the error each must give. In the round trip one simulated meter
// prints a dump, and a second one loads it and has to print the same lines. Each meter goes
// through SimInit before its load. Loads that could hang or eat memory run in a child process,
// which reports through stderr.
const int OT = SimOneTouch, PR = SimProfile;

TEST(MeterSimLoad, OwnTextFormat)
{
    MeterSim m;
    SimInit(m, PR);
    std::string err;
    ASSERT_TRUE(SimLoadReadings(m,
                                "# a comment, then readings\n"
                                "\n"
                                "1996-03-30 08:25 glucose 134 3\n"
                                "1996-03-30 08:25:10 insulin 12 1\r\n"
                                "1996-03-30 08:26 bolus 2.5\n"
                                "1996-03-30 08:27 carb 45\n"
                                "1996-03-31 22:00 glucose HIGH\n"
                                "1996-03-31 22:01 strip high\n"
                                "1996-03-31 22:02 control 112\n"
                                "1996-03-31 22:03 error 143 2\n"
                                "1996-03-31 22:04 error ?\n",
                                &err))
        << err;
    // Eleven lines went in; the comment and the blank line leave no reading.
    ASSERT_EQ(m.readings.size(), 9u);
    const SimReading& a = m.readings[0];
    // Packs three fields into one number, so one comparison covers them: 1996 * 10000 + 3 * 100 +
    // 30.
    EXPECT_EQ(a.year * 10000 + a.month * 100 + a.day, 19960330);
    // 8 * 10000 + 25 * 100 + 0: a time given without seconds loads with second 0.
    EXPECT_EQ(a.hour * 10000 + a.minute * 100 + a.second, 82500);
    EXPECT_EQ(a.kind, SimGlucose);
    EXPECT_EQ(a.value, 134);
    EXPECT_EQ(a.event, 3);
    EXPECT_EQ(m.readings[1].second, 10);
    EXPECT_EQ(m.readings[1].kind, SimInsulin);
    EXPECT_EQ(m.readings[1].event, 1);
    EXPECT_EQ(m.readings[2].kind, SimBolus);
    // A bolus is kept in tenths, so 2.5 becomes 25.
    EXPECT_EQ(m.readings[2].value, 25);
    EXPECT_EQ(m.readings[3].kind, SimCarb);
    EXPECT_TRUE(m.readings[4].high);
    EXPECT_TRUE(m.readings[5].high);
    EXPECT_EQ(m.readings[5].kind, SimCheckStrip);
    EXPECT_EQ(m.readings[6].kind, SimCheckSol);
    EXPECT_EQ(m.readings[7].kind, SimMeterErr);
    EXPECT_EQ(m.readings[7].value, 143);
    // An error written as "?" has no number and is stored as -1.
    EXPECT_EQ(m.readings[8].value, -1);
}

// err is only the start of the expected message, so the loader may add detail after it.
struct BadCase {
    const char* text;
    const char* err;
};

const BadCase BadCases[] = {
    {"1996-02-30 08:25 glucose 134\n", "line 1: bad date"},
    {"# ok\n1996-03-30 8h25 glucose 134\n", "line 2: bad time"},
    {"1996-03-30 08:25 sugar 134\n", "line 1: unknown kind"},
    {"1996-03-30 08:25 glucose 1000\n", "line 1: bad value"},
    {"1996-03-30 08:25 insulin 100\n", "line 1: bad value"},
    {"1996-03-30 08:25 glucose 134 16\n", "line 1: bad event"},
    {"1996-03-30 08:25 glucose 134 1 x\n", "line 1: unexpected"},
    {"PROFILE:\n", "line 1: no dump header"},
    {" 001,\"A\",\"ENGL.  \"\n", "line 1: dump header"},
    {" 001,\"A\",\"ENGL.  \",\" M.D.Y.  \",\"AM/PM \",\"MG/DL \",\"\",\"\" "
     "0000\n\"SAT\",\"13/30/96\",\" 8:25:00 AM\",\"  134 \", 00 0000\n",
     "line 2: bad date"},
    {" 001,\"A\",\"ENGL.  \",\" M.D.Y.  \",\"AM/PM \",\"MG/DL \",\"\",\"\" "
     "0000\n\"SAT\",\"03/30/96\",\"13:25:00 PM\",\"  134 \", 00 0000\n",
     "line 2: bad time"},
    {" 001,\"A\",\"ENGL.  \",\" M.D.Y.  \",\"AM/PM \",\"MG/DL \",\"\",\"\" "
     "0000\n\"SAT\",\"03/30/96\",\" 8:25:00 AM\",\"X 134 \", 00 0000\n",
     "line 2: bad reading"},
    // Numbers past their fields: each would wrap into range (2^32 + 8 is 8)
    // or overflow while its digits are added up.
    {"4294969292-03-30 08:25 glucose 134\n", "line 1: bad date"},
    {"1996-03-30 4294967304:25 glucose 134\n", "line 1: bad time"},
    {"1996-03-30 08:25 glucose 4294967430\n", "line 1: bad value"},
    {"1996-03-30 08:25 glucose 134 4294967297\n", "line 1: bad event"},
    {"1996-03-30 08:25 bolus nan\n", "line 1: bad bolus"},
    {" 001,\"A\",\"ENGL.  \",\" M.D.Y.  \",\"AM/PM \",\"MG/DL \",\"\",\"\" "
     "0000\n\"SAT\",\"4294967299/30/96\",\" 8:25:00 AM\",\"  134 \", 00 0000\n",
     "line 2: bad date"},
    {" 001,\"A\",\"ENGL.  \",\" M.D.Y.  \",\"AM/PM \",\"MG/DL \",\"\",\"\" "
     "0000\n\"SAT\",\"03/30/96\",\"4294967304:25:00 AM\",\"  134 \", 00 0000\n",
     "line 2: bad time"},
    {" 001,\"A\",\"ENGL.  \",\" M.D.Y.  \",\"AM/PM \",\"MG/DL \",\"\",\"\" "
     "0000\n\"SAT\",\"03/30/96\",\" 8:25:00 AM\",\"  134 \", 4294967297 0000\n",
     "line 2: bad event"},
    {" 001,\"A\",\"ENGL.  \",\" M.D.Y.  \",\"AM/PM \",\"MG/DL \",\"\",\"\" "
     "0000\n\"SAT\",\"03/30/96\",\" 8:25:00 AM\",\"  4294967430 \", 00 0000\n",
     "line 2: bad reading"},
    {" 001,\"A\",\"ENGL.  \",\" M.D.Y.  \",\"AM/PM \",\"MG/DL \",\"\",\"\" "
     "0000\n\"SAT\",\"03/30/96\",\" 8:25:00 AM\",\"  nan \", 00 0000\n",
     "line 2: bad reading"},
};

TEST(MeterSimLoad, ErrorsNameTheLineAndKeepTheReadings)
{
    for (const BadCase& c : BadCases) {
        SCOPED_TRACE(c.text);
        MeterSim m;
        SimInit(m, OT);
        // Counted after SimInit, so the check holds however many readings a fresh meter starts
        // with.
        const size_t before = m.readings.size();
        std::string err;
        EXPECT_FALSE(SimLoadReadings(m, c.text, &err));
        // rfind with position 0 can match only at the start, which makes this a prefix test.
        EXPECT_EQ(err.rfind(c.err, 0), 0u) << err;
        EXPECT_EQ(m.readings.size(), before);
    }
}

// A dump as the program stores it: the header without its letter, the
// records without the letter and its blank.
std::string RawFile(const std::vector<std::string>& lines, bool profile)
{
    // This title line is neither header nor record; the loader has to get past it to find the
    // dump.
    std::string f = "TTL:My readings\r\n";
    if (profile)
        f += "PROFILE:\r\n";
    // The header loses one character and keeps its blank, giving ` 001,...`; a record loses two
    // and starts at its quote. substr throws if a line is shorter than its offset.
    for (size_t i = 0; i < lines.size(); i++)
        f += lines[i].substr(i == 0 ? 1 : 2) + "\r\n";
    return f;
}

TEST(MeterSimLoad, RawDumpFileGivesBackTheSameDump)
{
    // The three low bits of fmt choose the formats. 0, 7, 2 and 5 give both values of each
    // setting, though dateFmt and units always change together.
    for (int model : {OT, PR})
        for (int fmt : {0, 7, 2, 5}) {
            // fmt stays below 10, so the last digit of the trace is fmt and the rest is the model.
            SCOPED_TRACE(model * 10 + fmt);
            SimRun a(model);
            a.m.set.dateFmt = fmt & 1, a.m.set.timeFmt = (fmt >> 1) & 1,
            a.m.set.units = (fmt >> 2) & 1;
            a.m.serial = "X1234567";
            a.m.set.lang = '2';
            // ReplyLines stops at the first idle line, so the reply must not have the tail of one
            // in front of it.
            a.Settle();
            const char* cmd = model == PR ? "DMI" : "DMP";
            // Ten seconds on the driver's own clock, not real time; a dump needing longer would be
            // cut short.
            std::vector<std::string> first = ReplyLines(a.m, a.Cmd(cmd, 10000000));

            SimRun b(model);
            std::string err;
            // b has not been given a's settings, so formats, serial and language can reach it only
            // through the file's text.
            ASSERT_TRUE(SimLoadReadings(b.m, RawFile(first, model == PR), &err)) << err;
            EXPECT_EQ(b.m.serial, "X1234567");
            EXPECT_EQ(b.m.set.lang, '2');
            b.Settle();
            std::vector<std::string> again = ReplyLines(b.m, b.Cmd(cmd, 10000000));
            EXPECT_EQ(again, first);
        }
}

TEST(MeterSimLoad, RawDumpWithTheProgramsOwnLayout)
{
    // Lines as the program rebuilds them: day in mixed case, blank-padded
    // numbers, the event after a blank and two digits.
    MeterSim m;
    SimInit(m, PR);
    std::string err;
    ASSERT_TRUE(SimLoadReadings(
        m,
        "PROFILE:\n"
        "   2,\"P1\",\"ENGL.  \",\" M.D.Y.  \",\"AM/PM \",\"MG/DL \",\"000\",\"0000\" 1234\n"
        "\"Sat\",\" 3/30/96\",\" 0:15:00 PM\",\"  134 \",  0 0000\n"
        "\"Sat\",\" 3/30/96\",\" 1:05:00 PM\",\"I  12 \",  4 0000\n",
        &err))
        << err;
    ASSERT_EQ(m.readings.size(), 2u);
    // Newest first in the file; the readings keep the oldest first.
    const SimReading& a = m.readings[0];
    EXPECT_EQ(a.month * 100 + a.day, 330);
    // The file's second record comes first here: 1:05 PM is 13 * 100 + 5.
    EXPECT_EQ(a.hour * 100 + a.minute, 1305);
    EXPECT_EQ(a.kind, SimInsulin);
    EXPECT_EQ(a.event, 4);
    const SimReading& b = m.readings[1];
    EXPECT_EQ(b.hour * 100 + b.minute, 1215); // 0 PM is noon
    EXPECT_EQ(b.kind, SimGlucose);
    EXPECT_EQ(b.value, 134);
}

TEST(MeterSimLoad, FileThatIsMissing)
{
    MeterSim m;
    SimInit(m, OT);
    std::string err;
    EXPECT_FALSE(SimLoadReadingsFile(m, "/nonexistent/readings.txt", &err));
    EXPECT_NE(err.find("/nonexistent/readings.txt"), std::string::npos);
}

// AddressSanitizer reserves its own address space: no limit on it there.
#if defined(__SANITIZE_ADDRESS__)
#define SIM_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SIM_ASAN 1
#endif
#endif

// Loads path in a child process that a runaway read cannot take down with
// it (a few seconds, 1 GiB of address space) and writes the outcome to
// stderr; status 0.
[[noreturn]] void LoadInChild(const std::string& path)
{
    // SIGALRM ends the process by default, so a read that never returns fails the exit check
    // instead of hanging the tests.
    alarm(5);
#ifndef SIM_ASAN
    const rlimit lim = {1u << 30, 1u << 30};
    setrlimit(RLIMIT_AS, &lim);
#endif
    MeterSim m;
    SimInit(m, OT);
    std::string err;
    bool ok = SimLoadReadingsFile(m, path, &err);
    // EXPECT_EXIT matches its pattern against the child's stderr, so the outcome has to go there.
    fprintf(stderr, "%s\n",
            ok ? ("loaded " + std::to_string(m.readings.size())).c_str() : err.c_str());
    // Status 0 even when the load is refused: the message tells the outcomes apart, and another
    // status means a crash or a signal. _exit skips the exit handlers inherited from the test
    // program.
    _exit(0);
}

TEST(MeterSimLoad, OnlyARegularFileOfBoundedSize)
{
    std::string dir = testing::TempDir() + "simloadXXXXXX";
    // mkdtemp replaces the six X's in place, so the paths below can be built only after it.
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    const std::string fifo = dir + "/fifo", big = dir + "/big", full = dir + "/full";
    // A plain open of a FIFO for reading waits for a writer, and none ever comes here.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // a reading and a comment that fill the file to the byte; one more is too many
    const std::string reading = "1996-03-30 08:25 glucose 134\n#";
    // The blanks extend the comment begun by '#', so the padded file still holds one reading.
    const std::string text = reading + std::string(SimReadingsFileMax - reading.size(), ' ');
    for (const std::string& p : {full, big}) {
        FILE* f = fopen(p.c_str(), "wb");
        ASSERT_TRUE(f);
        fwrite(text.data(), 1, text.size(), f);
        if (p == big)
            fputc(' ', f);
        // Closing writes out buffered bytes before a child reads the file.
        fclose(f);
    }
    const struct {
        std::string path, want;
    } cases[] = {
        {"/dev/zero", "/dev/zero: not a regular file"},
        {fifo, fifo + ": not a regular file"},
        {dir, dir + ": not a regular file"},
        {big, big + ": larger than 1 MiB"},
        {full, "loaded 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The statement runs in the child, so its alarm and memory limit never touch the test
        // process.
        EXPECT_EXIT(LoadInChild(c.path), testing::ExitedWithCode(0), c.want);
    }
    // rmdir removes only an empty directory, so the files go first.
    for (const std::string& p : {fifo, big, full})
        unlink(p.c_str());
    rmdir(dir.c_str());
}

} // namespace
