// The station's steps with a fake host in place of the children: which
// programs run with which arguments, in which order, under the lock, and
// the statuses and lines that come of their outcomes.
#include "station/run.h"
#include "station/station.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <thread>
#include <unistd.h>

#include "history/open.h"
#include "history/people.h"
#include "historycmd/histfill.h"
#include "platform/filelock.h"

namespace {

using Argv = std::vector<std::string>;

// What the station's host carries as ctx: a test sets status, serial and addsDownload before a
// run, FakeRun reads them, and calls and lockHeld are read back afterwards. place is the same one
// given to the station, so the fake children reach the very lock and history the run uses.
struct Fake {
    StationPlace place;
    std::vector<Argv> calls;
    // A key that is absent means exit status 0; a negative value plays a program that could not be
    // started, for which FakeRun also fills in the reason.
    std::map<std::string, int> status; // by program, or by upload url
    const char* serial = "OT1";        // the meter the download brings
    bool addsDownload = true;
    // It starts true and FakeRun only ever clears it, so one check at the end covers all the
    // calls. It also stays true when no child ran, so it means something only beside a check of
    // calls.
    bool lockHeld = true; // every child ran with the lock held
};

// Stands in for starting a child: notes the arguments, tests the lock, picks the status and, for a
// meter program that succeeds, leaves a download in the history as the real one would. argv must
// hold at least the program's name.
int FakeRun(void* ctx, const Argv& argv, std::string* why)
{
    Fake* f = static_cast<Fake*>(ctx);
    f->calls.push_back(argv);
    FileLock other;
    bool busy = false;
    std::string w;
    // Only a refusal because of busy proves that the run holds the lock; getting the lock, or
    // failing for another reason, counts as not held.
    if (TakeFileLock(f->place.lock, false, &other, &busy, &w) || !busy)
        f->lockHeld = false;
    std::string key = argv[0];
    for (size_t i = 0; i + 1 < argv.size(); ++i)
        if (argv[i] == "--url" || argv[i] == "--fhir")
            key = argv[i + 1];
    int st = f->status.count(key) ? f->status[key] : 0;
    if (st < 0)
        *why = key + ": not found";
    // A failed download must leave nothing behind, and addsDownload = false plays a child that
    // reports success without archiving. The dump has a single reading, which is where "1 records,
    // 1 new" in the run's output comes from.
    if (argv[0] == "glytab-meter" && st == 0 && f->addsDownload) {
        Db db;
        EXPECT_TRUE(OpenHistory(db, f->place.history).ok());
        AddTestDownload(db,
                        MakeDump(f->serial, " M.D.Y.  ",
                                 {"\"THU\",\"03/05/09\",\"10:00:00   \",\"  120 \", 00"}),
                        "2027-01-03T10:00:00+00:00");
    }
    return st;
}

// A fixed clock keeps the runs independent of the real date; the value is 20814.5 days of 86400
// seconds, so midday UTC as Unix time.
int64_t Noon() { return 1798372800; }

// One station with a folder, lock and history of its own, so that cases cannot see each other's
// downloads. host keeps the address of fake, so fake is declared before it and a Station must stay
// where it was made.
struct Station {
    ScratchDir dir;
    Fake fake;
    StationHost host{FakeRun, &fake, Noon};
    StationConf conf;
    std::string err;
    Station()
    {
        fake.place.history = dir.path + "/history.db";
        fake.place.lock = dir.path + "/station.lock";
        std::string why;
        // Two destinations, in the order the uploads are expected: the plain http one, whose
        // upload carries --secret-file and --allow-http, then the FHIR one, which carries neither.
        EXPECT_TRUE(ReadStationConf("report-days = 14\nprint = Q\n"
                                    "nightscout = http://ns.test\nsecret-file = /s\n"
                                    "allow-http = yes\nfhir = https://fhir.test\n",
                                    dir.path + "/station.conf", &conf, &why))
            << why;
    }
    // Runs one of the two entry points and leaves what it wrote in err, replacing the text of the
    // call before. fake.calls is not cleared here; a test that calls twice does that itself.
    int Call(bool catchUp)
    {
        char* buf = nullptr;
        size_t len = 0;
        FILE* e = open_memstream(&buf, &len);
        int st = catchUp ? StationCatchUp(conf, fake.place, host, e)
                         : StationRun(conf, fake.place, "/dev/ttyUSB0", host, e);
        // open_memstream settles buf and len only at a flush or close, so the stream is closed
        // before they are read; the buffer is then the caller's to free.
        fclose(e);
        err = std::string(buf, len);
        free(buf);
        return st;
    }
    std::vector<std::string> Programs() const
    {
        std::vector<std::string> p;
        for (const Argv& a : fake.calls)
            p.push_back(a[0] + (a[0] == "glytab-history" ? " " + a[3] : ""));
        return p;
    }
};

} // namespace

TEST(Station, RunDownloadsReportsAndUploadsUnderTheLock)
{
    Station s;
    EXPECT_EQ(s.Call(false), StationDone) << s.err;
    EXPECT_TRUE(s.fake.lockHeld);
    // Fatal on purpose: the checks below index calls up to 3.
    ASSERT_EQ(s.fake.calls.size(), 4u);
    EXPECT_EQ(s.fake.calls[0], (Argv{"glytab-meter", "--port", "/dev/ttyUSB0", "--timeout", "60",
                                     "-v", "dump", "-o", "/dev/null"}));
    // no person for the meter: the report is the meter's
    EXPECT_EQ(s.fake.calls[1], (Argv{"glytab-report", "--days", "14", "--meter", "OT1", "--print",
                                     "--printer", "Q"}));
    EXPECT_EQ(s.fake.calls[2], (Argv{"glytab-history", "upload", "--url", "http://ns.test", "--api",
                                     "auto", "--readings-as", "both", "--secret-file", "/s",
                                     "--allow-http", "--meter", "OT1"}));
    EXPECT_EQ(s.fake.calls[3],
              (Argv{"glytab-history", "upload", "--fhir", "https://fhir.test", "--meter", "OT1"}));
    EXPECT_NE(s.err.find("download from /dev/ttyUSB0: meter OT1, 1 records, 1 new"),
              std::string::npos)
        << s.err;
    EXPECT_NE(s.err.find("meter OT1"), std::string::npos);
    EXPECT_NE(s.err.find("kept under unassigned"), std::string::npos) << s.err;
    EXPECT_NE(s.err.find("report of the last 14 days for meter OT1 sent to the printer Q"),
              std::string::npos)
        << s.err;
    EXPECT_NE(s.err.find("upload to https://fhir.test (meter OT1): done"), std::string::npos);
}

// A meter given to a person: the report is the person's.
TEST(Station, TheMetersPersonGetsTheReport)
{
    Station s;
    {
        // The block ends db's life before the run opens the same history file.
        Db db;
        ASSERT_TRUE(OpenHistory(db, s.fake.place.history).ok());
        HistPerson ann;
        ann.name = "Ann Lee";
        std::string refused;
        int64_t id = 0;
        // AddPerson fills in ann.id, which the assignment below needs.
        ASSERT_TRUE(AddPerson(db, ann, &ann.id, &refused).ok()) << refused;
        HistAssignment a;
        a.serial = "OT1";
        a.person = ann.id;
        ASSERT_TRUE(Assign(db, a, &id, &refused).ok()) << refused;
    }
    EXPECT_EQ(s.Call(false), StationDone) << s.err;
    ASSERT_GE(s.fake.calls.size(), 2u);
    EXPECT_EQ(s.fake.calls[1], (Argv{"glytab-report", "--days", "14", "--person", "Ann Lee",
                                     "--print", "--printer", "Q"}));
    EXPECT_NE(s.err.find("meter OT1 is Ann Lee's"), std::string::npos) << s.err;
    EXPECT_NE(s.err.find("for Ann Lee sent to the printer Q"), std::string::npos) << s.err;
}

// Only a failed or empty download ends the run early. A failed report still lets both uploads go
// out, and a failed upload does not stop the next one. Upload status 5 leaves the lines waiting,
// while status 1 counts as done.
TEST(Station, OutcomesOfTheSteps)
{
    const struct {
        const char* name;
        std::map<std::string, int> status;
        bool addsDownload;
        int want;
        std::vector<std::string> programs;
        const char* line;
    } cases[] = {
        {"download fails",
         {{"glytab-meter", 1}},
         true,
         StationNoDownload,
         {"glytab-meter"},
         "glytab-meter ended with status 1; nothing of it was archived"},
        {"meter program missing",
         {{"glytab-meter", -1}},
         true,
         StationNoDownload,
         {"glytab-meter"},
         "glytab-meter: not found; nothing of it was archived"},
        {"nothing archived",
         {},
         false,
         StationDbFailed,
         {"glytab-meter"},
         "the history holds no new download"},
        {"report fails",
         {{"glytab-report", 2}},
         true,
         StationNoReport,
         {"glytab-meter", "glytab-report", "glytab-history http://ns.test",
          "glytab-history https://fhir.test"},
         "not printed (glytab-report ended with status 2)"},
        {"one site down",
         {{"http://ns.test", 5}},
         true,
         StationWaiting,
         {"glytab-meter", "glytab-report", "glytab-history http://ns.test",
          "glytab-history https://fhir.test"},
         "upload to http://ns.test (meter OT1): glytab-history ended with status 5; left waiting"},
        {"lines left out are not waiting",
         {{"https://fhir.test", 1}},
         true,
         StationDone,
         {"glytab-meter", "glytab-report", "glytab-history http://ns.test",
          "glytab-history https://fhir.test"},
         "(meter OT1): done, some lines left out"},
    };
    for (const auto& t : cases) {
        Station s;
        s.fake.status = t.status;
        s.fake.addsDownload = t.addsDownload;
        EXPECT_EQ(s.Call(false), t.want) << t.name << "\n" << s.err;
        EXPECT_EQ(s.Programs(), t.programs) << t.name;
        EXPECT_NE(s.err.find(t.line), std::string::npos) << t.name << "\n" << s.err;
    }
}

TEST(Station, CatchUpSendsEveryMeterToEveryDestination)
{
    Station s;
    s.fake.status = {{"https://fhir.test", 5}};
    EXPECT_EQ(s.Call(true), StationWaiting) << s.err;
    // Without --meter the upload is not limited to one meter, unlike those of a run.
    EXPECT_EQ(s.fake.calls.back(),
              (Argv{"glytab-history", "upload", "--fhir", "https://fhir.test"}));
    s.fake.status.clear();
    s.fake.calls.clear();
    EXPECT_EQ(s.Call(true), StationDone) << s.err;
    EXPECT_EQ(s.Programs(), (std::vector<std::string>{"glytab-history http://ns.test",
                                                      "glytab-history https://fhir.test"}));
    // Covers both calls above, since clearing calls leaves lockHeld alone.
    EXPECT_TRUE(s.fake.lockHeld);

    s.conf.dests.clear();
    s.fake.calls.clear();
    EXPECT_EQ(s.Call(true), StationDone);
    EXPECT_TRUE(s.fake.calls.empty());
    EXPECT_NE(s.err.find("names no destination"), std::string::npos);
}

// A second run waits for the first's lock and goes on when it is let go.
TEST(Station, SecondRunWaitsForTheFirst)
{
    Station s;
    FileLock first;
    bool busy = false;
    std::string why;
    // Taken before the thread starts, so the second run is sure to find it busy.
    ASSERT_TRUE(TakeFileLock(s.fake.place.lock, false, &first, &busy, &why)) << why;
    int fd[2];
    ASSERT_EQ(pipe(fd), 0);
    FILE* w = fdopen(fd[1], "w");
    int status = -1;
    // The run writes to a pipe, so the test can block on its output instead of sleeping. Closing w
    // at the end gives the reader its end of file, without which the draining loop would never
    // finish.
    std::thread second([&] {
        status = StationRun(s.conf, s.fake.place, "/dev/ttyUSB1", s.host, w);
        fclose(w);
    });
    // the waiting line comes before any child has run
    FILE* r = fdopen(fd[0], "r");
    char line[256] = "";
    ASSERT_TRUE(fgets(line, sizeof line, r));
    EXPECT_STREQ(line, "glytab-station: another run is going on; this one waits for it\n");
    EXPECT_TRUE(s.fake.calls.empty());
    DropFileLock(&first);
    // Reads on to the end of file, so that the run cannot block on a full pipe.
    while (fgets(line, sizeof line, r)) {
    }
    // status and calls are written by the thread, so they are read only after the join.
    second.join();
    fclose(r);
    EXPECT_EQ(status, StationDone);
    EXPECT_EQ(s.fake.calls.size(), 4u);
}

TEST(Station, CommandLine)
{
    const struct {
        std::vector<std::string> args;
        const char* line;
    } cases[] = {
        {{}, "glytab-station: no command given"},
        {{"run"}, "glytab-station: run needs --port DEVICE"},
        {{"catch-up", "--port", "/dev/x"}, "glytab-station: catch-up takes no --port"},
        {{"--port"}, "glytab-station: --port needs a value"},
        {{"fly"}, "glytab-station: unknown command fly"},
        {{"--loud", "run"}, "glytab-station: unknown option --loud"},
        {{"--config", "/nonexistent/s.conf", "catch-up"}, "glytab-station: /nonexistent/s.conf: "},
    };
    Fake fake;
    StationHost host{FakeRun, &fake, Noon};
    for (const auto& t : cases) {
        std::vector<std::string> a = {"glytab-station"};
        a.insert(a.end(), t.args.begin(), t.args.end());
        std::vector<char*> argv;
        // argv points into the strings of a, which must not change from here until the call
        // returns.
        for (std::string& s : a)
            argv.push_back(s.data());
        char* buf = nullptr;
        size_t len = 0;
        FILE* e = open_memstream(&buf, &len);
        int st = RunStationWith(int(argv.size()), argv.data(), host, stdout, e);
        fclose(e);
        std::string err(buf, len);
        free(buf);
        EXPECT_EQ(st, StationBadInput) << err;
        // Compares only the start of the output, as the unreadable configuration's line goes on
        // with a reason that the table leaves out.
        EXPECT_EQ(err.rfind(t.line, 0), 0u) << err;
        EXPECT_TRUE(fake.calls.empty());
    }
}
