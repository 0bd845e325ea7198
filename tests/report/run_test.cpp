// glytab-report's command line: the readings, the period, the units, the
// title, and the statuses of a report that cannot be made.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "history/open.h"
#include "historycmd/histfill.h"
#include "companion/infile.h"
#include "report/input.h"
#include "report/run.h"
#include "report/stats.h"
#include "support/cupsd.h"
#include "support/fixture.h"

namespace {

// What Prepare hands to a test: the values PrepareReport fills through its pointers, with its
// status and its messages. A test can so check the numbers and dates behind a report without
// reading them off laid-out pages.
struct Prepared {
    int status = 0;
    ReportData data;
    std::string pdf, err;
};

// The result holds pointers into the strings of args, so args must outlive it and stay unchanged
// while it is in use. The reference is not const because argv is an array of writable char*. Two
// arguments give four entries: the program's name, the two, and the null at the end.
std::vector<char*> Argv(std::vector<std::string>& args)
{
    // A string literal may not be written to, so the code under test must leave argv[0] as it is.
    std::vector<char*> v{const_cast<char*>("glytab-report")};
    for (std::string& a : args)
        v.push_back(a.data());
    // main's argv ends in a null pointer too, which argc does not count; callers therefore pass
    // size() - 1.
    v.push_back(nullptr);
    return v;
}

// PrepareReport and RunReport with their messages caught.
struct Caught {
    // The buffers stand before the streams because members are initialized in the order they are
    // declared: the other way round, these initializers would run after open_memstream had been
    // given the variables' addresses. The streams keep those addresses, so a Caught must not be
    // copied or moved.
    char *ob = nullptr, *eb = nullptr;
    size_t on = 0, en = 0;
    FILE *out = open_memstream(&ob, &on), *err = open_memstream(&eb, &en);
    std::string Out()
    {
        // ob and on are only brought up to date by a flush or a close. The string is then made
        // from the length, not up to a zero byte, which matters when the report on the standard
        // output is a PDF.
        fflush(out);
        return std::string(ob, on);
    }
    std::string Err()
    {
        fflush(err);
        return std::string(eb, en);
    }
    ~Caught()
    {
        // The streams are closed first, since closing still writes to the buffers and may move
        // them; after that the buffers belong to the caller and are freed here.
        fclose(out);
        fclose(err);
        free(ob);
        free(eb);
    }
};

// Takes args by value, so the pointers Argv makes lead into a copy that lives until the end of
// this call and the caller's list stays untouched for a second run with RunRep.
Prepared Prepare(std::vector<std::string> args)
{
    std::vector<char*> argv = Argv(args);
    Caught c;
    Prepared p;
    // PrepareReport needs somewhere to put these two; they are not read here, so they start
    // without a value.
    const char* printer;
    bool help;
    p.status = PrepareReport(int(argv.size() - 1), argv.data(), c.out, c.err, &p.data, &p.pdf,
                             &printer, &help);
    p.err = c.Err();
    return p;
}

// The whole command, where Prepare stops at the data. Both streams are kept apart, so that a test
// can tell a message from output proper, and a PDF written to the standard output comes back in
// out.
RunOut RunRep(std::vector<std::string> args)
{
    std::vector<char*> argv = Argv(args);
    Caught c;
    RunOut r;
    r.status = RunReport(int(argv.size() - 1), argv.data(), c.out, c.err);
    r.out = c.Out();
    r.err = c.Err();
    return r;
}

// The first or last day of the period in the form the command line takes, so that tests compare it
// with plain literals. Ten characters and the final zero fit in the buffer for years of four
// digits.
std::string Day(const ReportData& d, bool to)
{
    char t[16];
    snprintf(t, sizeof t, "%04d-%02d-%02d", to ? d.toY : d.fromY, to ? d.toMo : d.fromMo,
             to ? d.toD : d.fromD);
    return t;
}

// One record's text, without what MakeDump puts around it. Rec("03/10/26", "08:00:00", "  130 ")
// gives "SUN","03/10/26","08:00:00   ","  130 ", 00. The weekday is SUN whatever the date, so no
// test here may rest on it.
std::string Rec(const char* date, const char* time, const char* value)
{
    return std::string("\"SUN\",\"") + date + "\",\"" + time + "   \",\"" + value + "\", 00";
}

// A One Touch II dump in the header's date order, time form and units.
TestDump FormDump(const char* serial, const char* dateFmt, const char* timeFmt, const char* units,
                  const std::vector<std::string>& recs)
{
    // MakeDump takes no time form or units, so its header is replaced as a whole below while the
    // records stay as it made them.
    TestDump d = MakeDump(serial, dateFmt, recs);
    char hdr[128];
    // The first field is the number of records in three digits, 002 for two, taken from recs so
    // that the header agrees with what follows it.
    snprintf(hdr, sizeof hdr, " %03d,\"%s\",\"ENGL.  \",\"%s\",\"%s\",\"%s\",\"000\",\"0000\"",
             int(recs.size()), serial, dateFmt, timeFmt, units);
    d.header = WithSum('P', hdr, 0);
    return d;
}

// The words of a PDF's pages, as pdftotext lays them out.
std::string PdfText(const std::string& pdf)
{
    std::string text;
    // The single quotes carry blanks in the path through the shell, but the path itself must hold
    // no single quote. With 2>&1 the tool's own complaints land in the text, where a failing test
    // prints them.
    FILE* p = popen(("pdftotext -layout '" + pdf + "' - 2>&1").c_str(), "r");
    char buf[4096];
    size_t n;
    // A popen that fails gives a null p: the loop and the pclose are both passed over and the text
    // stays empty.
    while (p && (n = fread(buf, 1, sizeof buf, p)) > 0)
        text.append(buf, n);
    if (p)
        pclose(p);
    return text;
}

// Every test's configuration file, and the files it makes.
class ReportRun : public ::testing::Test {
  protected:
    // dir has to stand before cf, whose initializer already uses dir.path.
    ScratchDir dir;
    std::string cf = dir.path + "/glytab.cf";
    void SetUp() override
    {
        // The configuration starts empty and GLYTAB points to it, so no settings of the user's
        // reach a test; Title writes its own into the same file. With TZ fixed, local times do not
        // depend on the machine.
        WriteText(cf, "");
        setenv("GLYTAB", cf.c_str(), 1);
        setenv("TZ", "UTC", 1);
    }
    void TearDown() override
    {
        unsetenv("GLYTAB");
        unsetenv("TZ");
    }
    // Returns the full path, ready for --from.
    std::string Write(const char* name, const std::string& text)
    {
        std::string p = dir.path + "/" + name;
        WriteText(p, text);
        return p;
    }
    // Four readings of a One Touch II, the last on 2026-03-10.
    std::string FourDays()
    {
        // The dates are picked for the period tests: the gaps of 5, 4 and 9 days let each period
        // take a different number of readings, and 23:59 on 1 March shows that a day counts to its
        // last minute. From 20 February to 10 March are 19 days, which the logbook test relies on.
        // All four values lie from 100 to 130 mg/dL.
        return Write("four.dmp", DumpFileText(MakeDump("OT00000001", " M.D.Y.  ",
                                                       {Rec("03/10/26", "08:00:00", "  130 "),
                                                        Rec("03/05/26", "08:00:00", "  120 "),
                                                        Rec("03/01/26", "23:59:00", "  110 "),
                                                        Rec("02/20/26", "08:00:00", "  100 ")})));
    }
    // Just the names directly in the test's folder, subfolders among them. They are sorted because
    // a directory is walked in no set order and tests compare the whole list.
    std::vector<std::string> Files() const
    {
        std::vector<std::string> v;
        for (const auto& e : std::filesystem::directory_iterator(dir.path))
            v.push_back(e.path().filename().string());
        std::sort(v.begin(), v.end());
        return v;
    }
};

// Every case runs twice, on the dump file and on a history, and must give the same period and
// count. A period of N days starts N - 1 days before its last day: 10 days up to 10 March start on
// 1 March, and the 30 taken without options start on 9 February.
TEST_F(ReportRun, PeriodRules)
{
    std::string f = FourDays();
    const struct {
        std::vector<std::string> args;
        const char *from, *to;
        int readings;
    } cases[] = {
        // 30 days ending on the last reading's day
        {{}, "2026-02-09", "2026-03-10", 4},
        {{"--days", "10"}, "2026-03-01", "2026-03-10", 3},
        {{"--days=1"}, "2026-03-10", "2026-03-10", 1},
        // both days included
        {{"--since", "2026-03-01", "--until", "2026-03-05"}, "2026-03-01", "2026-03-05", 2},
        {{"--since", "2026-03-05"}, "2026-03-05", "2026-03-10", 2},
        {{"--until", "2026-03-05", "--days", "5"}, "2026-03-01", "2026-03-05", 2},
        {{"--since", "2026-02-20", "--until", "2026-02-20"}, "2026-02-20", "2026-02-20", 1},
    };
    // the same readings in a history, which the report reads for the
    // period's days only; a check solution after the last reading ends no
    // period
    std::string db = dir.path + "/history.db";
    {
        // The block ends the life of h before Prepare opens the same file.
        Db h;
        ASSERT_TRUE(OpenHistory(h, db).ok());
        // If the check solution of 12 March counted as a reading, the period without options would
        // be 11 February to 12 March instead.
        AddTestDownload(
            h,
            MakeDump("OT00000001", " M.D.Y.  ",
                     {Rec("03/12/26", "08:00:00", "C 112 "), Rec("03/10/26", "08:00:00", "  130 "),
                      Rec("03/05/26", "08:00:00", "  120 "), Rec("03/01/26", "23:59:00", "  110 "),
                      Rec("02/20/26", "08:00:00", "  100 ")}),
            "2026-03-12T09:00:00+00:00");
    }
    for (const char* source : {"--from", "--db"})
        for (const auto& c : cases) {
            // The case's own options go after these, so the list of files after --from is already
            // closed by -o.
            std::vector<std::string> args{source, std::string(source) == "--from" ? f : db, "-o",
                                          dir.path + "/r.pdf"};
            args.insert(args.end(), c.args.begin(), c.args.end());
            Prepared p = Prepare(args);
            SCOPED_TRACE(std::string(source) + " " + args.back());
            ASSERT_EQ(p.status, CompDone) << p.err;
            EXPECT_EQ(Day(p.data, false), c.from);
            EXPECT_EQ(Day(p.data, true), c.to);
            // The records inside these periods are all readings, so both counts agree. The second
            // also shows that records outside the period are left out of recs, not merely out of
            // the statistics.
            EXPECT_EQ(p.data.stats.readings, c.readings);
            EXPECT_EQ(int(p.data.recs.size()), c.readings);
        }
}

// A One Touch II in mg/dL and two Profiles, one in mmol/L: the model, the
// units, the events' names and the records besides the readings.
TEST_F(ReportRun, BothModelsBothUnits)
{
    // Without --units a report takes the units of its meter; with it, the other way round. The
    // number of high readings must not move with the units: the One Touch's one high reading stays
    // one in mg/dL and in mmol/L.
    std::string ot = FixturePath("dump/onetouch.dmp"), pr = FixturePath("dump/profile.dmp");
    std::string prMg = FixturePath("export/pr_mdy_ampm_mgdl.dmp");
    std::string o = dir.path + "/r.pdf";
    const struct {
        std::vector<std::string> args;
        const char* serial;
        bool profile, mmol;
        int readings, high;
    } cases[] = {
        {{"--from", ot}, "OT20341157", false, false, 2, 1},
        {{"--from", pr}, "PR12345678", true, true, 1, 0},
        {{"--from", pr, "--units", "mg/dL"}, "PR12345678", true, false, 1, 0},
        {{"--from", ot, "--units=mmol/L"}, "OT20341157", false, true, 2, 1},
        {{"--from", prMg}, "PR00000042", true, false, 1, 0},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        // A command line that names neither a PDF nor a printer is refused, so even a test that
        // only looks at the data gives -o.
        args.insert(args.end(), {"-o", o});
        Prepared p = Prepare(args);
        SCOPED_TRACE(c.serial);
        ASSERT_EQ(p.status, CompDone) << p.err;
        ASSERT_EQ(p.data.meters.size(), 1u);
        EXPECT_EQ(p.data.meters[0].serial, c.serial);
        EXPECT_EQ(p.data.meters[0].profile, c.profile);
        EXPECT_EQ(p.data.mmol, c.mmol);
        EXPECT_EQ(p.data.stats.readings, c.readings);
        EXPECT_EQ(p.data.stats.high, c.high);
    }
    // the Profile's records: its event names, its insulin and carbohydrates
    Prepared p = Prepare({"--from", prMg, "-o", o});
    int insulin = 0, carb = 0;
    std::string fasting;
    for (const RepRec& r : p.data.recs) {
        // The comparison is added as 0 or 1. A bolus is counted as insulin as well.
        insulin += r.rec.kind == RdInsulin || r.rec.kind == RdBolus;
        carb += r.rec.kind == RdCarb;
        if (r.rec.kind == RdGlucose)
            fasting = r.eventName;
    }
    EXPECT_EQ(insulin, 2);
    EXPECT_EQ(carb, 1);
    EXPECT_EQ(fasting, "Fasting");
    // oldest first
    for (size_t k = 1; k < p.data.recs.size(); ++k)
        EXPECT_LE(WallSeconds(p.data.recs[k - 1].at), WallSeconds(p.data.recs[k].at));

    // two meters: the units of the one with the most readings
    p = Prepare({"--from", FourDays(), pr, "--days", "100000", "--long-period", "-o", o});
    // Four readings in mg/dL stand against the Profile's one in mmol/L, so the report is in mg/dL
    // and has five. The two files lie far apart in time: the period is made long enough to hold
    // both, and above ten years that takes --long-period.
    ASSERT_EQ(p.status, CompDone) << p.err;
    EXPECT_EQ(p.data.meters.size(), 2u);
    EXPECT_FALSE(p.data.mmol);
    EXPECT_EQ(p.data.stats.readings, 5);
    // With the other meter left out, the Profile's mmol/L comes back. The period now ends on the
    // Profile's own last reading, which is why no --days is needed to find it.
    p = Prepare({"--from", FourDays(), pr, "--meter", "PR12345678", "-o", o});
    ASSERT_EQ(p.status, CompDone) << p.err;
    EXPECT_TRUE(p.data.mmol);
    EXPECT_EQ(p.data.stats.readings, 1);
}

// Overlapping downloads of one meter give each record once.
TEST_F(ReportRun, OverlappingDumpsTakenOnce)
{
    // Four records and three, of which those of 10 and 5 March are in both: 4 + 3 - 2 = 5. The
    // reading of 11 March is in the second file alone and moves the end of the period.
    std::string a = FourDays();
    std::string b =
        Write("three.dmp", DumpFileText(MakeDump("OT00000001", " M.D.Y.  ",
                                                 {Rec("03/11/26", "08:00:00", "  140 "),
                                                  Rec("03/10/26", "08:00:00", "  130 "),
                                                  Rec("03/05/26", "08:00:00", "  120 ")})));
    Prepared p = Prepare({"--from", a, b, "-o", dir.path + "/r.pdf"});
    ASSERT_EQ(p.status, CompDone) << p.err;
    EXPECT_EQ(p.data.stats.readings, 5);
    EXPECT_EQ(Day(p.data, true), "2026-03-11");
}

// The same readings in another file, in mmol/L, D.M.Y and AM/PM, are the
// same readings: taken once, their mg/dL from the file that showed it,
// whichever file comes first.
TEST_F(ReportRun, SameReadingsInAnyFormTakenOnce)
{
    // The values match only after rounding: 130 / 18 = 7.22 is shown as 7.2, and 120 / 18 = 6.67
    // as 6.7. Going back, 7.2 * 18 is 129.6, so an exact 130 below proves that the value came from
    // the file in mg/dL.
    std::string mg =
        Write("mg.dmp", DumpFileText(FormDump("OT00000001", " M.D.Y.  ", "24:00 ", "MG/DL ",
                                              {Rec("03/10/26", "08:00:00", "  130 "),
                                               Rec("03/05/26", "19:30:00", "  120 ")})));
    // In D.M.Y 05/03/26 is 5 March and 7:30:00 PM is 19:30, the second record of the other file.
    // The reading of 11 March is in this file only.
    std::string mm =
        Write("mm.dmp", DumpFileText(FormDump("OT00000001", " D.M.Y.  ", "AM/PM ", "MMOL/L",
                                              {Rec("11/03/26", " 8:00:00 AM", "MM 7.8 "),
                                               Rec("10/03/26", " 8:00:00 AM", "MM 7.2 "),
                                               Rec("05/03/26", " 7:30:00 PM", "MM 6.7 ")})));
    // Both orders must give the same report: neither the first file nor the last may simply win.
    for (const auto& files : {std::vector<std::string>{mg, mm}, std::vector<std::string>{mm, mg}}) {
        std::vector<std::string> args{"--from", files[0], files[1],           "--units",
                                      "mg/dL",  "-o",     dir.path + "/r.pdf"};
        Prepared p = Prepare(args);
        SCOPED_TRACE(files[0]);
        ASSERT_EQ(p.status, CompDone) << p.err;
        EXPECT_EQ(p.data.stats.readings, 3);
        ASSERT_EQ(p.data.recs.size(), 3u);
        // Oldest first, so 5 March comes before 10 and 11 March. The last value exists in mmol/L
        // alone and is converted, 7.8 * 18 = 140.4, which a double does not hold exactly; hence
        // the tolerance.
        EXPECT_DOUBLE_EQ(RepValue(p.data.recs[0].rec, false), 120);
        EXPECT_DOUBLE_EQ(RepValue(p.data.recs[1].rec, false), 130);
        EXPECT_NEAR(RepValue(p.data.recs[2].rec, false), 7.8 * 18, 1e-9);
    }
}

// A meter set from mg/dL to mmol/L between two downloads: the history holds
// each reading once, and so does the report.
TEST_F(ReportRun, UnitsChangedBetweenDownloadsInTheHistory)
{
    std::string db = dir.path + "/history.db";
    {
        Db h;
        ASSERT_TRUE(OpenHistory(h, db).ok());
        // The first download stores two readings in mg/dL. The second repeats them in mmol/L and
        // adds that of 11 March, so five records sent must come out as three.
        AddTestDownload(h,
                        FormDump("OT00000001", " M.D.Y.  ", "24:00 ", "MG/DL ",
                                 {Rec("03/10/26", "08:00:00", "  130 "),
                                  Rec("03/05/26", "19:30:00", "  120 ")}),
                        "2026-03-10T09:00:00+00:00");
        AddTestDownload(h,
                        FormDump("OT00000001", " D.M.Y.  ", "AM/PM ", "MMOL/L",
                                 {Rec("11/03/26", " 8:00:00 AM", "MM 7.8 "),
                                  Rec("10/03/26", " 8:00:00 AM", "MM 7.2 "),
                                  Rec("05/03/26", " 7:30:00 PM", "MM 6.7 ")}),
                        "2026-03-11T09:00:00+00:00");
    }
    Prepared p = Prepare({"--db", db, "--units", "mg/dL", "-o", dir.path + "/r.pdf"});
    ASSERT_EQ(p.status, CompDone) << p.err;
    EXPECT_EQ(p.data.stats.readings, 3);
    ASSERT_EQ(p.data.recs.size(), 3u);
    EXPECT_DOUBLE_EQ(RepValue(p.data.recs[0].rec, false), 120);
    EXPECT_DOUBLE_EQ(RepValue(p.data.recs[1].rec, false), 130);
    // Three readings over the 30 days of the period are 0.1 a day. A reading counted twice would
    // change this figure as well.
    EXPECT_EQ(RepPerDayText(p.data.perDay), "0.1");
}

// A reading's time is its meter's plus the clock offset of the download
// that brought it (in whole minutes, none within a minute): a meter set to
// 2010, the equivalent year of 2027, gives 2027; --meter-time the meter's.
TEST_F(ReportRun, TrueTimeFromTheClockOffset)
{
    std::string db = dir.path + "/history.db";
    {
        Db h;
        ASSERT_TRUE(OpenHistory(h, db).ok());
        // From 2010 to 2027 are 17 years with the leap days of 2012, 2016, 2020 and 2024, so 17 *
        // 365 + 4 = 6209 days. The 7 seconds on top must vanish in the rounding to minutes. An
        // offset of 1 second changes nothing, and one of 90 seconds counts as 2 minutes.
        const int64_t years17 = (17 * 365 + 4) * 86400 + 7, second = 1, slow = 90;
        // The older reading lies in the year before, so adding the offset has to carry over a new
        // year as well.
        AddTestDownload(h,
                        MakeDump("OT00002010", " M.D.Y.  ",
                                 {Rec("01/02/10", "07:30:00", "  130 "),
                                  Rec("12/31/09", "22:15:00", "  110 ")}),
                        "2027-01-03T09:00:00+00:00", &years17);
        AddTestDownload(
            h, MakeDump("OT00000001", " M.D.Y.  ", {Rec("01/02/10", "07:30:00", "  140 ")}),
            "2010-01-03T09:00:00+00:00", &second);
        AddTestDownload(
            h, MakeDump("OT00000002", " M.D.Y.  ", {Rec("01/02/10", "07:30:00", "  150 ")}),
            "2010-01-03T09:00:00+00:00", &slow);
    }
    // The first and last day show whether the offset moved the period, and entry whether it moved
    // the reading: 07:30 with 90 seconds added becomes 07:32, while --meter-time leaves 07:30.
    // Each first day is 29 days before the last.
    const struct {
        const char* meter;
        bool meterTime;
        const char *from, *to, *entry;
    } cases[] = {
        {"OT00002010", false, "2026-12-04", "2027-01-02", "07:30 130"},
        {"OT00002010", true, "2009-12-04", "2010-01-02", "07:30 130"},
        {"OT00000001", false, "2009-12-04", "2010-01-02", "07:30 140"},
        {"OT00000002", false, "2009-12-04", "2010-01-02", "07:32 150"},
        {"OT00000002", true, "2009-12-04", "2010-01-02", "07:30 150"},
    };
    std::string o = dir.path + "/r.pdf";
    for (const auto& c : cases) {
        std::vector<std::string> args{"--db", db, "--meter", c.meter, "-o", o};
        if (c.meterTime)
            args.push_back("--meter-time");
        SCOPED_TRACE(std::string(c.meter) + (c.meterTime ? " --meter-time" : ""));
        Prepared p = Prepare(args);
        ASSERT_EQ(p.status, CompDone) << p.err;
        EXPECT_EQ(Day(p.data, false), c.from);
        EXPECT_EQ(Day(p.data, true), c.to);
        // The same arguments once more, now to the finished PDF: the page must show the times that
        // the data holds, in the heading's period as in the entry.
        RunOut r = RunRep(args);
        ASSERT_EQ(r.status, CompDone) << r.err;
        std::string text = PdfText(o);
        EXPECT_NE(text.find(std::string(c.from) + " to " + c.to), std::string::npos) << text;
        EXPECT_NE(text.find(c.entry), std::string::npos) << text;
    }
}

// Where a title comes from, in order: --title, the dump file's TTL line, graphtitle in the
// configuration, then the built-in one. ttlIO=N takes the dump file's title out of that order.
TEST_F(ReportRun, Title)
{
    std::string dump =
        DumpFileText(MakeDump("OT00000001", " M.D.Y.  ", {Rec("03/10/26", "08:00:00", "  130 ")}));
    std::string plain = Write("plain.dmp", dump);
    // The title line goes in front of a complete dump. The variable's name stays in the file and
    // is replaced when the report is prepared, so it has to be set by then: Clinic visit.
    std::string titled = Write("titled.dmp", "TTL:Clinic ${GLYTAB_T}\r\n" + dump);
    // code page 437: 0x81 is u with diaeresis, 0x82 e with acute
    std::string dosTitled = Write("dos.dmp", "TTL:Dr. M\x81ller\r\n" + dump);
    setenv("GLYTAB_T", "visit", 1);
    // Fixes how the command line's titles are read, whatever the locale of the machine. As UTF-8,
    // 0xff can't occur and 0xc3 needs another byte after it, so each gives one replacement
    // character instead of a refusal.
    setenv("LC_ALL", "C", 1);
    const struct {
        const char* cf;
        std::string file;
        std::vector<std::string> args;
        const char* title;
    } cases[] = {
        {"", titled, {"--title", "For Dr. Smith"}, "For Dr. Smith"},
        // the dump file's title, expanded as the graph expands it
        {"graphtitle=Configured\n", titled, {}, "Clinic visit"},
        {"graphtitle=Configured\n", plain, {}, "Configured"},
        {"graphtitle=Configured\nttlIO=N\n", titled, {}, "Configured"},
        {"", plain, {}, "Blood glucose report"},
        // the configuration's and a dump file's titles are code page 437, the
        // command line's in the locale's encoding (plain ASCII: UTF-8)
        {"graphtitle=Caf\x82\n", plain, {}, "Caf\u00e9"},
        {"", dosTitled, {}, "Dr. M\u00fcller"},
        {"", plain, {"--title", "Dr. M\u00fcller"}, "Dr. M\u00fcller"},
        {"", plain, {"--title", "x\xff"}, "x\ufffd"},
        {"", plain, {"--title", "cut \xc3"}, "cut \ufffd"},
    };
    for (const auto& c : cases) {
        // Written anew for each case, so that a graphtitle of the case before can't decide this
        // one.
        WriteText(cf, c.cf);
        std::vector<std::string> args{"--from", c.file, "-o", dir.path + "/r.pdf"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Prepared p = Prepare(args);
        SCOPED_TRACE(c.title);
        ASSERT_EQ(p.status, CompDone) << p.err;
        EXPECT_EQ(p.data.title, c.title);
        // and the PDF takes it
        RunOut r = RunRep(args);
        // Prepare has shown that the title is chosen and decoded rightly; this shows that its
        // letters, the accented ones too, can be read back from the page.
        ASSERT_EQ(r.status, CompDone) << r.err;
        EXPECT_NE(PdfText(dir.path + "/r.pdf").find(c.title), std::string::npos);
    }
    unsetenv("GLYTAB_T");
    unsetenv("LC_ALL");
}

TEST_F(ReportRun, FromTheHistory)
{
    std::string db = dir.path + "/history.db";
    {
        Db h;
        ASSERT_TRUE(OpenHistory(h, db).ok());
        // The three downloads bring two, three and one records. Two of the second are those of the
        // first, so 6 - 2 = 4 readings remain, of two meters.
        AddTestDownload(h,
                        MakeDump("OT00000001", " M.D.Y.  ",
                                 {Rec("03/10/26", "08:00:00", "  130 "),
                                  Rec("03/05/26", "08:00:00", "  120 ")}),
                        "2026-03-10T09:00:00+00:00");
        // a later download holds the older records again
        AddTestDownload(
            h,
            MakeDump("OT00000001", " M.D.Y.  ",
                     {Rec("03/12/26", "08:00:00", "  250 "), Rec("03/10/26", "08:00:00", "  130 "),
                      Rec("03/05/26", "08:00:00", "  120 ")}),
            "2026-03-12T09:00:00+00:00");
        AddTestDownload(h,
                        MakeDump("OT00000002", " M.D.Y.  ", {Rec("03/11/26", "08:00:00", "  60 ")}),
                        "2026-03-12T09:00:00+00:00");
    }
    std::string o = dir.path + "/r.pdf";
    Prepared p = Prepare({"--db", db, "-o", o});
    ASSERT_EQ(p.status, CompDone) << p.err;
    EXPECT_EQ(p.data.meters.size(), 2u);
    EXPECT_EQ(p.data.stats.readings, 4);
    // The 60 of the second meter is the one reading below the range.
    EXPECT_EQ(p.data.stats.low1, 1);
    EXPECT_EQ(Day(p.data, true), "2026-03-12");
    // Also the other way to write an option, with its value after an equals sign. Of the second
    // meter there is a single reading.
    p = Prepare({"--db=" + db, "--meter", "OT00000002", "-o", o});
    ASSERT_EQ(p.status, CompDone) << p.err;
    EXPECT_EQ(p.data.stats.readings, 1);
    // the history from the environment
    setenv("GLYTAB_HISTORY", db.c_str(), 1);
    // With neither --from nor --db the history comes from GLYTAB_HISTORY, and the result must
    // equal that of --db. Set to off, it leaves the report without a source, which is bad input
    // and no failure of a database.
    p = Prepare({"-o", o});
    EXPECT_EQ(p.status, CompDone) << p.err;
    EXPECT_EQ(p.data.stats.readings, 4);
    setenv("GLYTAB_HISTORY", "off", 1);
    p = Prepare({"-o", o});
    EXPECT_EQ(p.status, CompBadInput);
    unsetenv("GLYTAB_HISTORY");

    p = Prepare({"--db", db, "--meter", "OT99999999", "-o", o});
    // An unknown meter is a mistake in the command line, so the status is that of bad input
    // although the history itself opened well.
    EXPECT_EQ(p.status, CompBadInput);
    EXPECT_NE(p.err.find("no meter OT99999999 in the history"), std::string::npos) << p.err;
}

// A report that cannot be made leaves no file: not the PDF, nor one beside it.
TEST_F(ReportRun, FailedReportsLeaveNoFile)
{
    // Trouble with a dump file or an option is bad input, trouble with a history has a status of
    // its own. A history that does not exist must not be created by being asked for, either:
    // none.db would show up in the list of files.
    std::string four = FourDays();
    std::string notDb = Write("not.db", "this is no database, only text\n");
    std::string noise = FixturePath("export/noise.bin");
    const struct {
        std::vector<std::string> args;
        int status;
        const char* says;
    } cases[] = {
        {{"--from", four, "--since", "2025-01-01", "--until", "2025-12-31"},
         CompBadInput,
         "no readings from 2025-01-01 to 2025-12-31"},
        {{"--from", four, "--meter", "PR12345678"}, CompBadInput, "no dump file of meter"},
        {{"--from", FixturePath("dump/onetouch.dmp"), "--since", "1996-03-28", "--until",
          "1996-03-28"},
         CompBadInput,
         "no readings from"},
        {{"--from", dir.path + "/missing.dmp"}, CompBadInput, "No such file"},
        {{"--from", noise}, CompBadInput, "not a dump file"},
        {{"--db", notDb}, CompDbFailed, "not.db"},
        {{"--db", dir.path + "/none.db"}, CompDbFailed, "none.db"},
        {{"--from", four, "--tz", "Nowhere/Atlantis"}, CompBadInput, "Atlantis"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-o", dir.path + "/r.pdf"});
        SCOPED_TRACE(c.says);
        RunOut r = RunRep(args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // The list is compared as a whole, so the PDF, a temporary under whatever name and a new
        // database would each make it fail.
        EXPECT_EQ(Files(), (std::vector<std::string>{"four.dmp", "glytab.cf", "not.db"}));
    }
}

TEST_F(ReportRun, BadUsage)
{
    std::string f = FourDays(), o = dir.path + "/r.pdf";
    // The rules broken, in turn: exactly one of -o and --print, --printer only with --print, one
    // source, a value after each option that needs one, dates that exist with a year of four
    // digits, --since not after --until nor beside --days, at least one day, known units and
    // paper, known options, and no stray word.
    const std::vector<std::string> cases[] = {
        {"--from", f},
        {"--from", f, "-o", o, "--print"},
        {"--from", f, "--printer", "lp", "-o", o},
        {"--from", f, "--db", "x.db", "-o", o},
        {"--from", f, "-o"},
        {"--from"},
        {"--from", f, "-o", o, "--since", "2026-02-30"},
        {"--from", f, "-o", o, "--until", "26-03-01"},
        {"--from", f, "-o", o, "--since", "2026-03-05", "--until", "2026-03-01"},
        {"--from", f, "-o", o, "--since", "2026-03-05", "--days", "3"},
        {"--from", f, "-o", o, "--days", "0"},
        {"--from", f, "-o", o, "--days", "x"},
        {"--from", f, "-o", o, "--units", "mg"},
        {"--from", f, "-o", o, "--paper", "a5"},
        {"--from", f, "-o", o, "--colour"},
        {"-o", o, "stray"},
    };
    for (const auto& args : cases) {
        RunOut r = RunRep(args);
        SCOPED_TRACE(args.back());
        EXPECT_EQ(r.status, CompBadInput);
        // The usage goes to the error stream here, and nothing to the output; --help below prints
        // it to the output, with a good status.
        EXPECT_NE(r.err.find("usage: glytab-report"), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty());
    }
    RunOut r = RunRep({"--help"});
    EXPECT_EQ(r.status, CompDone);
    // rfind from position 0 can match at the very start only, so this reads as "begins with". The
    // tests of the PDF's first bytes use the same form.
    EXPECT_EQ(r.out.rfind("usage: glytab-report", 0), 0u);
    r = RunRep({"--version"});
    EXPECT_EQ(r.out, "glytab-report " GLYTAB_VERSION "\n");
    EXPECT_EQ(Files(), (std::vector<std::string>{"four.dmp", "glytab.cf"}));
}

// The whole way to the PDF, and to a printer that is not there.
TEST_F(ReportRun, WritesThePdfInPlace)
{
    std::string o = dir.path + "/r.pdf";
    // Once the report is made, the PDF is the one new file in the folder.
    RunOut r = RunRep({"--from", FourDays(), "-o", o});
    ASSERT_EQ(r.status, CompDone) << r.err;
    EXPECT_EQ(ReadText(o).rfind("%PDF-", 0), 0u);
    EXPECT_EQ(Files(), (std::vector<std::string>{"four.dmp", "glytab.cf", "r.pdf"}));
}

TEST_F(ReportRun, NoPrinterIsStatus4)
{
    // libcups keeps the first server it reached for the rest of the process:
    // every test of this program that prints talks to the one harness
    TestCupsd cupsd;
    std::string why;
    // Without a scheduler to talk to there is nothing to test, so the test is skipped and does not
    // fail.
    if (!cupsd.Start(&why))
        GTEST_SKIP() << "no CUPS scheduler of the test's own: " << why;
    std::string tmp = dir.path + "/tmp";
    std::filesystem::create_directory(tmp);
    // A folder of the test's own for temporaries: it starts empty, so being empty afterwards
    // proves that the PDF made for printing was removed although the printing failed.
    setenv("TMPDIR", tmp.c_str(), 1);
    RunOut r = RunRep({"--from", FourDays(), "--print", "--printer", "glytab-no-such-printer"});
    unsetenv("TMPDIR");
    // A status apart from that of bad input: the report could be made and only the printing
    // failed.
    EXPECT_EQ(r.status, RepPrintFailed) << r.err;
    EXPECT_NE(r.err.find("glytab-report: can't print: "), std::string::npos) << r.err;
    EXPECT_TRUE(std::filesystem::is_empty(tmp));
}

// --print through a scheduler of the test's own: the printer gets exactly
// the PDF that -o writes (the same creation date makes the same bytes), and
// the temporary PDF is gone afterwards.
TEST_F(ReportRun, PrintsThePdfThroughCups)
{
    TestCupsd cupsd;
    std::string why;
    if (!cupsd.Start(&why))
        GTEST_SKIP() << "no CUPS scheduler of the test's own: " << why;
    // Plays the printer: the queue below sends to its address, and it returns the bytes that
    // arrived.
    RawListener printer;
    ASSERT_TRUE(printer.Ok());
    std::string out;
    // A raw queue passes the data on without filters, and without that the bytes could not be
    // compared with the file's. -E after -p enables the queue and lets it accept jobs.
    ASSERT_EQ(cupsd.Run({"lpadmin", "-p", "clinic", "-v", printer.Uri(), "-m", "raw", "-E"}, &out),
              0)
        << out;
    // Makes clinic the default destination, which the first round of the loop, without --printer,
    // relies on.
    ASSERT_EQ(cupsd.Run({"lpadmin", "-d", "clinic"}, &out), 0) << out;
    // Has to stay set from the PDF made here until the last one printed: the creation date is part
    // of the bytes. The value is midnight UTC at the start of 2026.
    setenv("SOURCE_DATE_EPOCH", "1767225600", 1);
    std::string o = dir.path + "/r.pdf";
    RunOut made = RunRep({"--from", FourDays(), "-o", o});
    ASSERT_EQ(made.status, CompDone) << made.err;
    std::string tmp = dir.path + "/tmp";
    std::filesystem::create_directory(tmp);
    setenv("TMPDIR", tmp.c_str(), 1);
    // The empty name stands for leaving --printer out.
    for (const char* name : {"", "clinic"}) {
        SCOPED_TRACE(*name ? "--printer clinic" : "the default destination");
        std::vector<std::string> args = {"--from", FourDays(), "--print"};
        if (*name) {
            args.push_back("--printer");
            args.push_back(name);
        }
        RunOut r = RunRep(args);
        EXPECT_EQ(r.status, CompDone) << r.err;
        std::string bytes;
        ASSERT_TRUE(printer.Receive(10000, &bytes));
        // Compared inside EXPECT_TRUE, so that a failure prints the two sizes and not the bytes of
        // two PDFs.
        EXPECT_TRUE(bytes == ReadText(o))
            << bytes.size() << " bytes, not the PDF's " << ReadText(o).size();
        EXPECT_TRUE(std::filesystem::is_empty(tmp));
    }
    unsetenv("TMPDIR");
    unsetenv("SOURCE_DATE_EPOCH");
}

// The pages of a PDF: pdftotext ends each with a form feed.
int PageCount(const std::string& pdf)
{
    std::string t = PdfText(pdf);
    return int(std::count(t.begin(), t.end(), '\f'));
}

// A period over ten years must be asked for, and then its logbook has the
// days with records, not its empty years: a few pages, not thousands.
TEST_F(ReportRun, LongPeriodsAskedForAndTheLogbookOverTheRecords)
{
    // The limit goes by the calendar, not by a number of days. 2016-02-29 to 2026-02-28 and
    // 2016-03-10 to 2026-03-10 are both 3653 days long, but the first ends before the same date
    // ten years on and is allowed, while the second reaches it and is refused. 3654 days are too
    // many wherever they start.
    std::string f = FourDays(), o = dir.path + "/r.pdf";
    const struct {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{"--days", "999999"}, CompBadInput},
        {{"--days", "999999", "--long-period"}, CompDone},
        {{"--since", "0001-01-01", "--until", "9999-12-31"}, CompBadInput},
        {{"--since", "0001-01-01", "--until", "9999-12-31", "--long-period"}, CompDone},
        {{"--days", "3654"}, CompBadInput},
        // ten years exactly
        {{"--since", "2016-03-11", "--until", "2026-03-10"}, CompDone},
        {{"--since", "2016-03-10", "--until", "2026-03-10"}, CompBadInput},
        {{"--since", "2016-02-29", "--until", "2026-02-28"}, CompDone},
        {{"--since", "2016-02-29", "--until", "2026-03-01"}, CompBadInput},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"--from", f, "-o", o};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(c.args[0] + " " + c.args[1] + (c.args.size() > 2 ? " " + c.args[2] : ""));
        // Removes the PDF of the case before; otherwise the check that a refused period makes no
        // file would find that one.
        std::filesystem::remove(o);
        RunOut r = RunRep(args);
        EXPECT_EQ(r.status, c.status) << r.err;
        if (c.status != CompDone) {
            EXPECT_NE(r.err.find("is longer than ten years: give --long-period"), std::string::npos)
                << r.err;
            EXPECT_FALSE(std::filesystem::exists(o));
            continue;
        }
        // the summary and one page of the logbook's 19 days; the clinic's
        // pages after it (day by day over the same days)
        std::string pages = PdfText(o);
        // Each page ends with a form feed, so second and third are the places where pages two and
        // three begin. The logbook has to be on page two and must not go on after it, even with
        // 9999 years asked for.
        size_t second = pages.find('\f') + 1, third = pages.find('\f', second) + 1;
        EXPECT_GE(PageCount(o), 3);
        EXPECT_NE(pages.substr(second, third - second).find("Logbook"), std::string::npos);
        EXPECT_EQ(pages.find("Logbook", third), std::string::npos);
    }
    // the logbook starts on the first record's day, within the period too
    RunOut r = RunRep({"--from", f, "-o", o});
    ASSERT_EQ(r.status, CompDone) << r.err;
    std::string text = PdfText(o);
    EXPECT_NE(text.find("2026-02-09 to 2026-03-10"), std::string::npos) << text;
    EXPECT_NE(text.find("2026-02-20 Fri"), std::string::npos) << text;
    EXPECT_EQ(text.find("2026-02-19 Thu"), std::string::npos) << text;
}

// A dump file is a regular file of at most 1 MiB: a device, a FIFO that no
// one writes or a folder is refused at once, never read for ever.
TEST_F(ReportRun, DumpFilesAreRegularFilesOfAtMostOneMiB)
{
    std::string fifo = dir.path + "/dump.fifo", folder = dir.path + "/dumps";
    // No one opens this FIFO for writing, so a plain open for reading would wait without end.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(folder);
    std::string dump = ReadText(FourDays());
    // TTL: and the line's end take 6 bytes, so the x's fill up what the dump leaves: 4 + (InputMax
    // - size - 6) + 2 + size is exactly InputMax. This file must still be read; big.dmp, with one
    // byte more, must not.
    std::string title = "TTL:" + std::string(InputMax - dump.size() - 6, 'x') + "\r\n";
    std::string full = Write("full.dmp", title + dump);
    ASSERT_EQ(ReadText(full).size(), size_t(InputMax));
    std::string big = Write("big.dmp", "x" + title + dump);
    const struct {
        std::string file;
        int status;
        const char* says;
    } cases[] = {
        {"/dev/zero", CompBadInput, "/dev/zero: a device, not a regular file"},
        {fifo, CompBadInput, "dump.fifo: a FIFO, not a regular file"},
        {folder, CompBadInput, "dumps: a folder, not a file"},
        {big, CompBadInput, "big.dmp: larger than 1 MiB"},
        {full, CompDone, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        RunOut r = RunRep({"--from", c.file, "-o", dir.path + "/r.pdf"});
        EXPECT_EQ(r.status, c.status) << r.err;
        // For the file that is accepted says is empty, and an empty string is found at position 0,
        // so this holds there whatever was printed.
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

// A header that gives no date order takes --date-order's.
TEST_F(ReportRun, DateOrderOverTheHeaders)
{
    std::string f = FixturePath("export/no_order.dmp"), o = dir.path + "/r.pdf";
    RunOut r = RunRep({"--from", f, "-o", o});
    EXPECT_EQ(r.status, CompBadInput);
    EXPECT_NE(r.err.find("neither M.D.Y nor D.M.Y: give --date-order"), std::string::npos) << r.err;
    // The longer period takes in both readings, which the usual 30 days need not do.
    Prepared p = Prepare({"--from", f, "--date-order", "dmy", "--days", "365", "-o", o});
    ASSERT_EQ(p.status, CompDone) << p.err;
    EXPECT_EQ(p.data.stats.readings, 2);
    EXPECT_EQ(Day(p.data, true), "1996-12-25");
}

// What a FIFO's reader gets, read on a thread of its own.
struct FifoReader {
    // Shared with the thread, so that the text still has an owner if the thread is detached and
    // outlives this object.
    std::shared_ptr<std::string> got = std::make_shared<std::string>();
    // Declared after got, because the thread starts as soon as it is initialized and takes its
    // share of got then. It must be joined or detached before the reader goes, or the program is
    // terminated.
    std::thread t;
    explicit FifoReader(const std::string& path) : t([got = got, path] { *got = ReadText(path); })
    {
    }
};

// -o by the kind of file it names: a regular file replaced keeping its
// mode, a link's target replaced, a FIFO, a character device and the
// standard output written directly, the rest refused; every message names
// the file given and no temporary is left.
TEST_F(ReportRun, OutputByTheKindOfFile)
{
    // What stands at the path before the run. Given is used as it is and neither made nor removed
    // by the test.
    enum { Regular, Link, Fifo, CharDev, Given, Folder, Socket };
    const struct {
        const char* what;
        int kind;
        const char* name; // Given: as it is, else in the test's folder
        int status;
        const char* says;
    } cases[] = {
        {"a mode-600 PDF", Regular, "old.pdf", CompDone, ""},
        {"a symbolic link", Link, "link.pdf", CompDone, ""},
        {"a FIFO with a reader", Fifo, "pdf.fifo", CompDone, ""},
        {"a character device", CharDev, "null", CompDone, ""},
        {"/dev/null", Given, "/dev/null", CompDone, ""},
        {"the standard output", Given, "-", CompDone, ""},
        {"a folder", Folder, "folder.pdf", CompBadInput, "folder.pdf: a folder"},
        {"a socket", Socket, "pdf.sock", CompBadInput, "pdf.sock: a socket"},
        {"a device that fails", Given, "/dev/full", CompBadInput,
         "/dev/full: No space left on device"},
    };
    std::string four = FourDays(), tmp = dir.path + "/tmp";
    std::filesystem::create_directory(tmp);
    setenv("TMPDIR", tmp.c_str(), 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = c.kind == Given ? c.name : dir.path + "/" + c.name;
        std::string target = dir.path + "/target.pdf";
        std::unique_ptr<FifoReader> reader;
        int sock = -1;
        if (c.kind == Regular || c.kind == Link) {
            // Old contents and a mode of 0600 let the checks below tell a file that was replaced
            // with its mode kept from one left alone or made anew. For a link both belong to the
            // target.
            WriteText(c.kind == Link ? target : path, "old");
            chmod((c.kind == Link ? target : path).c_str(), 0600);
            if (c.kind == Link)
                ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
        } else if (c.kind == Fifo) {
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
            // Started before the report, because each end of a FIFO waits in its open for the
            // other.
            reader = std::make_unique<FifoReader>(path);
        } else if (c.kind == CharDev) {
            // Major 1, minor 3 is the null device on Linux. It is made in the test's own folder,
            // so that a report replacing it by mistake does no harm to the system's.
            if (mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
                continue; // only root makes devices
        } else if (c.kind == Folder) {
            std::filesystem::create_directory(path);
        } else if (c.kind == Socket) {
            // bind makes the file of the socket. The path has to fit in sun_path, about a hundred
            // bytes, or the file would get a shortened name.
            sock = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un sa{};
            sa.sun_family = AF_UNIX;
            snprintf(sa.sun_path, sizeof sa.sun_path, "%s", path.c_str());
            ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
        }
        RunOut r = RunRep({"--from", four, "-o", path});
        EXPECT_EQ(r.status, c.status) << r.err;
        // The whole message is compared, so it must give the path as the user wrote it and say
        // nothing more. For Given the path is already in says.
        if (c.status != CompDone)
            EXPECT_EQ(r.err,
                      "glytab-report: " + (c.kind == Given ? "" : dir.path + "/") + c.says + "\n");
        struct stat st {
        }, ls{};
        // stat follows a link and lstat does not, so ls tells whether the path itself is still the
        // link, FIFO or device it was. Both start as zeros, which is what remains for "-", where
        // there is no such file.
        stat(path.c_str(), &st);
        lstat(path.c_str(), &ls);
        if (c.kind == Regular) {
            EXPECT_EQ(ReadText(path).rfind("%PDF-", 0), 0u);
            EXPECT_EQ(st.st_mode & 0777, 0600u);
        } else if (c.kind == Link) {
            EXPECT_TRUE(S_ISLNK(ls.st_mode));
            EXPECT_EQ(ReadText(target).rfind("%PDF-", 0), 0u);
            stat(target.c_str(), &st);
            EXPECT_EQ(st.st_mode & 0777, 0600u);
        } else if (c.kind == Fifo) {
            EXPECT_TRUE(S_ISFIFO(ls.st_mode));
            // Joining is possible only if the FIFO is still there, since its reader ends when a
            // writer has come and gone.
            if (!S_ISFIFO(ls.st_mode)) {
                reader->t.detach(); // replaced: its reader waits for ever
            } else {
                // Opening and closing the writing end gives a reader that still waits its end of
                // file. With O_NONBLOCK the open fails at once instead of waiting when no reader
                // is there.
                if (r.status != CompDone) // the reader let go
                    close(open(path.c_str(), O_WRONLY | O_NONBLOCK));
                // The text belongs to the thread until it ends, so got is read only after the
                // join.
                reader->t.join();
                EXPECT_EQ(reader->got->rfind("%PDF-", 0), 0u);
            }
        } else if (c.kind == CharDev) {
            EXPECT_TRUE(S_ISCHR(ls.st_mode));
        } else if (!strcmp(c.name, "-")) {
            EXPECT_EQ(r.out.rfind("%PDF-", 0), 0u);
        } else if (c.kind == Given && c.status == CompDone) {
            // The device must have been written to, not replaced by a regular file of its name.
            EXPECT_TRUE(S_ISCHR(ls.st_mode));
        }
        if (sock >= 0)
            close(sock);
        // no temporary beside the file nor in TMPDIR
        EXPECT_TRUE(std::filesystem::is_empty(tmp));
        // Catches a temporary made beside the PDF, such as old.pdf. with letters after it, and one
        // named glytab-out; a message must not show such a name either.
        for (const std::string& name : Files())
            EXPECT_TRUE(name.find(".pdf.") == std::string::npos &&
                        name.find("glytab-out") == std::string::npos)
                << name;
        EXPECT_EQ(r.err.find("glytab-out"), std::string::npos) << r.err;
        // Cleared so that the next case starts with the same folder. Removing a link leaves its
        // target, which therefore goes by a line of its own; for the other kinds there is none and
        // that line does nothing.
        if (c.kind != Given) // never /dev/null itself
            std::filesystem::remove_all(path);
        std::filesystem::remove(target);
    }
    unsetenv("TMPDIR");
}

// With the print service out of reach the message names its address, not
// a missing printer. libcups keeps its server for each thread: each case
// runs on a thread of its own.
TEST_F(ReportRun, UnreachablePrintServiceNamed)
{
    // No one listens at this path. libcups takes a CUPS_SERVER that begins with a slash as the
    // path of a local socket.
    std::string sock = dir.path + "/no-cupsd.sock", four = FourDays();
    setenv("CUPS_SERVER", sock.c_str(), 1);
    for (const char* printer : {"", "clinic"}) {
        SCOPED_TRACE(printer);
        std::vector<std::string> args{"--from", four, "--print"};
        if (*printer)
            args.insert(args.end(), {"--printer", printer});
        RunOut r;
        // join comes before r is looked at, so the captured references stay valid and the result
        // is complete.
        std::thread([&] { r = RunRep(args); }).join();
        EXPECT_EQ(r.status, RepPrintFailed);
        // The same words with and without --printer: a service that can't be asked says nothing
        // about whether clinic exists.
        EXPECT_NE(r.err.find("glytab-report: can't print: the print service at " + sock +
                             " could not be reached"),
                  std::string::npos)
            << r.err;
    }
    unsetenv("CUPS_SERVER");
}

} // namespace

// The patient on every page, the targets in the report's units, and the
// "made on" of SOURCE_DATE_EPOCH.
TEST_F(ReportRun, PatientAndTargets)
{
    std::string ot = FixturePath("dump/onetouch.dmp"), pr = FixturePath("dump/profile.dmp");
    std::string o = dir.path + "/r.pdf";
    const struct {
        std::vector<std::string> args;
        // In tenths for mmol/L, so that whole numbers do for both units: 63 to 140 mg/dL is 3.5 to
        // 7.8 mmol/L, here 35 and 78, and 4.0-9.0 becomes 40 and 90. The same 4.0-9.0 is refused
        // when the report is in mg/dL.
        int status, preset, low, high; // the in-range edges in the report's unit
        const char* says;
    } cases[] = {
        {{"--from", ot, "--targets", "pregnancy"}, CompDone, RepPregnancy, 63, 140, ""},
        {{"--from", pr, "--targets", "pregnancy"}, CompDone, RepPregnancy, 35, 78, ""},
        {{"--from", ot, "--targets=older"}, CompDone, RepOlder, 70, 180, ""},
        {{"--from", ot, "--targets", "80-160"}, CompDone, RepCustom, 80, 160, ""},
        {{"--from", pr, "--targets", "4.0-9.0"}, CompDone, RepCustom, 40, 90, ""},
        {{"--from", pr, "--units", "mg/dL", "--targets", "4.0-9.0"},
         CompBadInput,
         0,
         0,
         0,
         "LOW-HIGH in mg/dL (4.0-9.0 is none)"},
        {{"--from", ot, "--targets", "tight"}, CompBadInput, 0, 0, 0, "(tight is none)"},
        {{"--from", ot, "--born", "1950-02-30"}, CompBadInput, 0, 0, 0, "--born needs a date"},
        {{"--from", ot, "--patient", ""}, CompBadInput, 0, 0, 0, "--patient needs a name"},
        {{"--from", ot, "--id", ""}, CompBadInput, 0, 0, 0, "--id needs a text"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-o", o});
        // Set after -o is added: each case has at least three arguments of its own, so index 3
        // exists even for --targets=older, where it is -o.
        SCOPED_TRACE(args[3]);
        Prepared p = Prepare(args);
        ASSERT_EQ(p.status, c.status) << p.err;
        if (c.status != CompDone) {
            EXPECT_NE(p.err.find(c.says), std::string::npos) << p.err;
            continue;
        }
        // Takes the edges in the unit the report uses, the one for which the case gives its
        // numbers.
        const RepEdges& e = p.data.mmol ? p.data.target.tenths : p.data.target.mg;
        EXPECT_EQ(p.data.target.preset, c.preset);
        EXPECT_EQ(e.low, c.low);
        EXPECT_EQ(e.high, c.high);
    }

    // 1798997580 is 2027-01-03 17:33:00 UTC, the "made on" looked for below.
    setenv("SOURCE_DATE_EPOCH", "1798997580", 1);
    RunOut r = RunRep({"--from", ot, "--patient", "Ann Example", "--born", "1950-02-03", "--id",
                       "MRN-0042", "--targets", "pregnancy", "-o", o});
    // Taken back before the ASSERT, which leaves the test at once when it fails, so the variable
    // can't reach a later test.
    unsetenv("SOURCE_DATE_EPOCH");
    ASSERT_EQ(r.status, CompDone) << r.err;
    std::string text = PdfText(o);
    for (const char* s : {"Patient: Ann Example", "Born: 1950-02-03", "ID: MRN-0042",
                          // the previous period's line puts the sources on a page of
                          // their own
                          "made on 2027-01-03 17:33 UTC by glytab-report", "Page 1 of 4",
                          "Page 4 of 4", "type 1 pregnancy", "> 140 mg/dL", "63-140 mg/dL"})
        EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
    // With the pregnancy targets everything above 140 mg/dL is one class, so the pages must not
    // name a second one.
    EXPECT_EQ(text.find("very high"), std::string::npos);
}
