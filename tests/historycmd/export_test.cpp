// glytab-history export: the same rows and JSON items as glytab-export
// writes for the dumps the history was filled from, in time order, chosen
// by date and meter, at the true time unless asked for the meter's, and
// the same again after everything is added twice.
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "dump/fields.h"
#include "export/fhir.h"
#include "history/flags.h"
#include "history/open.h"
#include "history/people.h"
#include "history/records.h"
#include "reading/flag.h"
#include "histfill.h"
#include "support/fixture.h"

namespace {

struct Hist {
    ScratchDir dir;
    std::string path = dir.path + "/h.sqlite";
    Db db;
    Hist() { EXPECT_TRUE(OpenHistory(db, path).ok()); }
    RunOut Run(std::vector<std::string> args) { return RunHist(path, args); }
};

const char Zone[] = "America/New_York";

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> v;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        v.push_back(l);
    return v;
}

std::string Field(const std::string& row, int n)
{
    size_t a = 0;
    for (int i = 0; i < n; ++i)
        a = row.find(',', a) + 1;
    return row.substr(a, row.find(',', a) - a);
}

// glytab-export's CSV of dump files (newest first, the meter's times) as
// the history lists the same readings: the clock column and the empty flag
// columns added, every row in time order, the oldest of one time first.
std::string InTimeOrder(const std::vector<std::string>& csvs, const char* clock = "meter")
{
    std::vector<std::string> rows;
    for (const std::string& csv : csvs) {
        std::vector<std::string> l = Lines(csv);
        for (size_t i = l.size(); i-- > 1;)
            rows.push_back(l[i].substr(0, l[i].size() - 1) + "," + clock + ",,\r");
    }
    std::stable_sort(rows.begin(), rows.end(), [](const std::string& a, const std::string& b) {
        return Field(a, 1) < Field(b, 1);
    });
    std::string out = Lines(csvs[0])[0];
    out.insert(out.size() - 1, ",clock,flag,flag_reason");
    out += "\n";
    for (const std::string& r : rows)
        out += r + "\n";
    return out;
}

// A JSON document's items, sorted: the same items whatever their order.
std::vector<std::string> Items(const std::string& json, const char* list)
{
    std::vector<std::string> v;
    bool in = false;
    for (const std::string& l : Lines(json)) {
        if (l.find(std::string("\"") + list + "\":[") != std::string::npos)
            in = true;
        else if (l.find("\"treatments\":[") != std::string::npos)
            in = false;
        if (in && l[0] == '{' && l.rfind("{\"entries\"", 0) != 0)
            v.push_back(l.back() == ',' ? l.substr(0, l.size() - 1) : l);
    }
    std::sort(v.begin(), v.end());
    return v;
}

TEST(HistExport, SameAsGlytabExportOfTheFixture)
{
    for (const char* name :
         {"ot_mdy_ampm.dmp", "ot_dmy_24_mmol.dmp", "pr_dmy_24_mmol.dmp", "pr_mdy_ampm_mgdl.dmp",
          "one_minute.dmp", "odd_serial.dmp", "dst.dmp"}) {
        SCOPED_TRACE(name);
        Hist h;
        AddTestDownload(h.db, ReadTestDump(ExportFixture(name)), "2026-12-25T17:05:09+01:00");
        for (const char* form : {"--csv", "--json"}) {
            RunOut want = RunExp({form, "--tz", Zone, ExportFixture(name)});
            ASSERT_EQ(want.status, 0) << want.err;
            RunOut got = h.Run({"export", form, "--tz", Zone});
            EXPECT_EQ(got.status, 0) << got.err;
            if (form[2] == 'c') {
                EXPECT_EQ(got.out, InTimeOrder({want.out}));
            } else {
                EXPECT_EQ(Items(got.out, "entries"), Items(want.out, "entries"));
                EXPECT_EQ(Items(got.out, "treatments"), Items(want.out, "treatments"));
            }
        }
    }
}

// Readings of 1-5 March 2026, one a day at noon, the 3rd twice.
TestDump FiveDays(const char* serial)
{
    std::vector<std::string> recs;
    for (int d = 5; d >= 1; --d) {
        char t[80];
        snprintf(t, sizeof t, "\"MON\",\"03/%02d/26\",\"12:00:00   \",\"  %3d \", 00", d, 100 + d);
        recs.push_back(t);
        if (d == 3)
            recs.push_back(t);
    }
    return MakeDump(serial, " M.D.Y.  ", recs);
}

int Rows(const std::string& csv)
{
    int n = 0;
    for (char c : csv)
        n += c == '\n';
    return n - 1; // the header row
}

TEST(HistExport, DatesIncludeBothEnds)
{
    Hist h;
    AddTestDownload(h.db, FiveDays("OT1"), "2026-03-06T09:00:00+01:00");
    struct Case {
        std::vector<std::string> opts;
        int status, rows;
    } cases[] = {
        {{}, 0, 6},
        {{"--since", "2026-03-03", "--until", "2026-03-03"}, 0, 2},
        {{"--since=2026-03-02", "--until=2026-03-04"}, 0, 4},
        {{"--since", "2026-03-05"}, 0, 1},
        {{"--until", "2026-03-01"}, 0, 1},
        {{"--since", "2026-03-06"}, 0, 0},
        {{"--until", "2026-02-28"}, 0, 0},
        {{"--since", "2026-03-04", "--until", "2026-03-03"}, 2, -1},
        {{"--since", "2026-02-30"}, 2, -1},
        {{"--since", "2026-3-01"}, 2, -1},
        {{"--until"}, 2, -1},
        {{"--bogus"}, 2, -1},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"export", "--csv", "--tz", "UTC0"};
        args.insert(args.end(), c.opts.begin(), c.opts.end());
        RunOut r = h.Run(args);
        std::string what = c.opts.empty() ? "" : c.opts[0] + " " + c.opts.back();
        EXPECT_EQ(r.status, c.status) << what << ": " << r.err;
        if (c.rows >= 0)
            EXPECT_EQ(Rows(r.out), c.rows) << what;
        else
            EXPECT_EQ(r.out, "") << what;
    }
    EXPECT_EQ(h.Run({"export", "--tz", "UTC0"}).status, 2); // neither --csv nor --json
}

TEST(HistExport, MetersOneOrAll)
{
    Hist h;
    const std::string ot = ExportFixture("ot_mdy_ampm.dmp"),
                      pr = ExportFixture("pr_dmy_24_mmol.dmp");
    AddTestDownload(h.db, ReadTestDump(pr), "2026-12-25T17:05:09+01:00");
    AddTestDownload(h.db, ReadTestDump(ot), "2026-12-25T17:06:09+01:00");
    std::string otCsv = RunExp({"--csv", "--tz", Zone, ot}).out;
    std::string prCsv = RunExp({"--csv", "--tz", Zone, pr}).out;

    RunOut one = h.Run({"export", "--csv", "--tz", Zone, "--meter", "OT20341157"});
    EXPECT_EQ(one.status, 0);
    EXPECT_EQ(one.out, InTimeOrder({otCsv}));
    // one header row, then the rows of both meters in time order
    RunOut all = h.Run({"export", "--csv", "--tz", Zone});
    EXPECT_EQ(all.out, InTimeOrder({otCsv, prCsv}));

    // one JSON document: the entries of both meters, then the treatments
    std::string otJson = RunExp({"--json", "--tz", Zone, ot}).out;
    std::string prJson = RunExp({"--json", "--tz", Zone, pr}).out;
    std::string got = h.Run({"export", "--json", "--tz", Zone}).out;
    std::vector<std::string> entries = Items(otJson, "entries"), e2 = Items(prJson, "entries");
    entries.insert(entries.end(), e2.begin(), e2.end());
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(Items(got, "entries"), entries);
    // the treatments: the Profile's and both meters' BG Checks
    std::vector<std::string> treatments = Items(otJson, "treatments"),
                             t2 = Items(prJson, "treatments"), gotT = Items(got, "treatments");
    treatments.insert(treatments.end(), t2.begin(), t2.end());
    std::sort(treatments.begin(), treatments.end());
    std::sort(gotT.begin(), gotT.end());
    EXPECT_EQ(gotT, treatments);
    EXPECT_EQ(got.rfind("{\"entries\":[\n{", 0), 0u);

    RunOut none = h.Run({"export", "--csv", "--meter", "NOSUCH"});
    EXPECT_EQ(none.status, 2);
    EXPECT_NE(none.err.find("no meter NOSUCH"), std::string::npos) << none.err;
}

std::string Times(const std::string& csv, int field = 0)
{
    std::string s;
    std::vector<std::string> l = Lines(csv);
    for (size_t i = 1; i < l.size(); ++i)
        s += Field(l[i].substr(0, l[i].size() - 1), field) + " ";
    return s;
}

// A meter whose clock stood at 2009 while the PC said 2026 (the same
// calendar: 1 January a Thursday both years), 2 minutes behind besides.
TEST(HistExport, TrueTimeByTheFirstDownloadsOffset)
{
    Hist h;
    int64_t offset = (DaysFromCivil(2026, 3, 5) - DaysFromCivil(2009, 3, 5)) * 86400 + 120;
    TestDump first = MakeDump("OT9", " M.D.Y.  ",
                              {"\"THU\",\"03/05/09\",\"10:00:00   \",\"  120 \", 00",
                               "\"WED\",\"03/04/09\",\"22:59:00   \",\"  110 \", 00"});
    AddTestDownload(h.db, first, "2026-03-05T10:02:00+00:00", &offset);
    // a later download with no offset: what it adds stays as it is; what
    // the first one held keeps that one's offset
    TestDump later = MakeDump("OT9", " M.D.Y.  ",
                              {"\"FRI\",\"03/06/09\",\"08:00:00   \",\"  130 \", 00",
                               "\"THU\",\"03/05/09\",\"10:00:00   \",\"  120 \", 00"});
    AddTestDownload(h.db, later, "2026-03-06T08:02:00+00:00");

    RunOut meter = h.Run({"export", "--csv", "--tz", "UTC0", "--meter-time"});
    RunOut fixed = h.Run({"export", "--csv", "--tz", "UTC0"});
    EXPECT_EQ(fixed.status, 0) << fixed.err;
    EXPECT_EQ(Times(meter.out), "2009-03-04T22:59:00+00:00 2009-03-05T10:00:00+00:00 "
                                "2009-03-06T08:00:00+00:00 ");
    EXPECT_EQ(Times(meter.out, 12), "meter meter meter ");
    EXPECT_EQ(Times(fixed.out), "2009-03-06T08:00:00+00:00 2026-03-04T23:01:00+00:00 "
                                "2026-03-05T10:02:00+00:00 ");
    EXPECT_EQ(Times(fixed.out, 12), "meter corrected corrected ");
    EXPECT_EQ((DaysFromCivil(2026, 3, 5) + 4) % 7, (DaysFromCivil(2009, 3, 5) + 4) % 7);
    // --clock-correct, the default's former name, changes nothing
    EXPECT_EQ(h.Run({"export", "--csv", "--tz", "UTC0", "--clock-correct"}).out, fixed.out);
    // the dates are chosen by the time written
    RunOut since = h.Run({"export", "--csv", "--tz", "UTC0", "--since", "2026-03-05"});
    EXPECT_EQ(Times(since.out), "2026-03-05T10:02:00+00:00 ");
    since = h.Run({"export", "--csv", "--tz", "UTC0", "--meter-time", "--since", "2009-03-06"});
    EXPECT_EQ(Times(since.out), "2009-03-06T08:00:00+00:00 ");
}

// The sheet's XML of an .xlsx file.
std::string SheetXml(const std::string& xlsx)
{
    std::string cmd = "unzip -p '" + xlsx + "' xl/worksheets/sheet1.xml";
    std::string xml;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            xml.append(buf, n);
        pclose(p);
    }
    return xml;
}

// A Profile set to 2010 in 2027 (these meters hold 1984-2014 only; 2010
// has 2027's calendar), its clock a second behind: every form shows 2027,
// and the second is the clock read's latency, not a time of the reading.
TEST(HistExport, EquivalentYearGivesTheTrueDates)
{
    TestDump d;
    d.profile = true;
    d.header = WithSum(
        'I', "   2,\"PR2010\",\"ENGL.  \",\" M.D.Y.  \",\"24:00 \",\"MG/DL \",\"001\",\"0002\"", 0);
    for (const char* t : {"\"Fri\",\" 3/05/10\",\" 7:30:00   \",\"  133 \",  1",
                          "\"Fri\",\" 3/05/10\",\" 7:30:00   \",\"I  10 \",  0"})
        d.lines.push_back(WithSum('I', t, 1));
    int64_t years = (DaysFromCivil(2027, 3, 5) - DaysFromCivil(2010, 3, 5)) * 86400;
    struct {
        int64_t offset;
        const char* pc;
        const char* when; // every time written
        int64_t day;      // its day, for the sheet's date cell
    } cases[] = {
        {years + 1, "2027-03-05T07:30:01+00:00", "2027-03-05T07:30:00+00:00",
         DaysFromCivil(2027, 3, 5)},
        {1, "2010-03-05T07:30:01+00:00", "2010-03-05T07:30:00+00:00", DaysFromCivil(2010, 3, 5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        Hist h;
        AddTestDownload(h.db, d, c.pc, &c.offset);
        std::string when = c.when;
        RunOut csv = h.Run({"export", "--csv", "--tz", "UTC0"});
        EXPECT_EQ(Times(csv.out), when + " " + when + " ");
        EXPECT_EQ(Times(csv.out, 1), when.substr(0, 10) + " " + when.substr(11, 8) + " " +
                                         when.substr(0, 10) + " " + when.substr(11, 8) + " ");
        EXPECT_EQ(Times(csv.out, 12), "corrected corrected ");

        std::string ms = std::to_string((c.day * 86400 + 7 * 3600 + 30 * 60) * 1000);
        for (const char* cmd : {"export", "upload"}) {
            setenv("TZ", "UTC0", 1); // upload's zone
            RunOut json = std::string(cmd) == "export"
                              ? h.Run({"export", "--json", "--tz", "UTC0"})
                              : h.Run({"upload", "--url", "http://127.0.0.1:9", "--dry-run"});
            unsetenv("TZ");
            SCOPED_TRACE(cmd);
            std::vector<std::string> e = Items(json.out, "entries"),
                                     t = Items(json.out, "treatments");
            ASSERT_EQ(e.size(), 1u) << json.out << json.err;
            ASSERT_EQ(t.size(), 2u) << json.out; // the glucose's BG Check and the treatment
            EXPECT_NE(e[0].find("\"date\":" + ms + ","), std::string::npos) << e[0];
            EXPECT_NE(e[0].find("\"dateString\":\"" + when + "\""), std::string::npos) << e[0];
            for (const std::string& ti : t)
                EXPECT_NE(ti.find("\"created_at\":\"" + when + "\""), std::string::npos) << ti;
        }

        std::string file = h.dir.path + "/r.xlsx";
        RunOut sheet = h.Run({"export", "--xlsx", file, "--tz", "UTC0"});
        EXPECT_EQ(sheet.status, 0) << sheet.err;
        std::string xml = SheetXml(file);
        // the date cell: days since 1899-12-30 and the day's part
        std::string serial = std::to_string(c.day - DaysFromCivil(1899, 12, 30)) + ".3125";
        EXPECT_NE(xml.find("<v>" + serial + "</v>"), std::string::npos) << xml.substr(0, 2000);
        EXPECT_NE(xml.find(when), std::string::npos);
        EXPECT_EQ(xml.find(when.substr(0, 17) + "01"), std::string::npos);
        EXPECT_NE(xml.find(">corrected<"), std::string::npos);
    }
}

// Overlapping downloads, added in either order and then all again, export
// as the whole dump does, a line held twice in one download twice.
TEST(HistExport, OverlapsAndRepeatsAddNothing)
{
    TestDump whole = FiveDays("OT2");
    TestDump older = whole, newer = whole;
    older.lines.assign(whole.lines.begin() + 2, whole.lines.end());   // 3 Mar (twice) to 1 Mar
    newer.lines.assign(whole.lines.begin(), whole.lines.begin() + 3); // 5 to 3 Mar (once)
    ScratchDir d;
    WriteText(d.path + "/whole.dmp", DumpFileText(whole));
    std::string want = InTimeOrder({RunExp({"--csv", "--tz", "UTC0", d.path + "/whole.dmp"}).out});
    for (bool newerFirst : {false, true}) {
        Hist h;
        const TestDump& a = newerFirst ? newer : older;
        const TestDump& b = newerFirst ? older : newer;
        AddTestDownload(h.db, a, "2026-03-04T09:00:00+01:00");
        AddTestDownload(h.db, b, "2026-03-06T09:00:00+01:00");
        std::string got = h.Run({"export", "--csv", "--tz", "UTC0"}).out;
        EXPECT_EQ(got, want) << newerFirst;
        AddTestDownload(h.db, a, "2026-03-07T09:00:00+01:00");
        AddTestDownload(h.db, b, "2026-03-07T09:01:00+01:00");
        AddTestDownload(h.db, whole, "2026-03-07T09:02:00+01:00");
        EXPECT_EQ(h.Run({"export", "--csv", "--tz", "UTC0"}).out, want) << newerFirst;
    }
}

// -o and --xlsx go through the output writer: a file, the standard output,
// /dev/null; a folder refused with the name the user gave.
TEST(HistExport, OutputFiles)
{
    Hist h;
    AddTestDownload(h.db, FiveDays("OT1"), "2026-03-06T09:00:00+01:00");
    std::string csv = h.Run({"export", "--csv", "--tz", "UTC0"}).out;
    std::string file = h.dir.path + "/r.csv", folder = h.dir.path + "/d";
    mkdir(folder.c_str(), 0755);
    struct {
        std::vector<std::string> args;
        int status;
        std::string out, err, file; // what standard output, error and file get
    } cases[] = {
        {{"export", "--csv", "-o", file}, 0, "", "", csv},
        {{"export", "--csv", "-o", "-"}, 0, csv, "", ""},
        {{"export", "--csv", "-o", "/dev/null"}, 0, "", "", ""},
        {{"export", "--json", "-o", folder},
         2,
         "",
         "glytab-history: export: can't write " + folder + ": a folder\n",
         ""},
        {{"export", "--xlsx", folder},
         2,
         "",
         "glytab-history: export: can't write " + folder + ": a folder\n",
         ""},
        {{"export", "--xlsx", file, "-o", file},
         2,
         "",
         "glytab-history: export: --xlsx names its "
         "own file: no -o with it\nTry 'glytab-history --help'\n",
         ""},
        {{"dump", "--meter", "OT1", "-o", folder},
         2,
         "",
         "glytab-history: dump: can't write " + folder + ": a folder\n",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[1] + " " + c.args.back());
        unlink(file.c_str());
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--tz", "UTC0"});
        if (args[0] == "dump")
            args.resize(args.size() - 2);
        RunOut r = h.Run(args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(ReadText(file), c.file);
    }
    // a dump on the standard output: the count goes to standard error
    RunOut dump = h.Run({"dump", "--meter", "OT1", "-o", "-"});
    EXPECT_EQ(dump.status, 0);
    EXPECT_EQ(dump.out.rfind(" 006,\"OT1\"", 0), 0u) << dump.out;
    EXPECT_EQ(dump.err, "-: 6 records\n");
}

TEST(HistExport, ZoneComesBackAsItWas)
{
    Hist h;
    setenv("TZ", "Europe/Berlin", 1);
    EXPECT_EQ(h.Run({"export", "--csv", "--tz", "UTC0"}).status, 0);
    EXPECT_STREQ(getenv("TZ"), "Europe/Berlin");
    EXPECT_EQ(h.Run({"export", "--csv", "--tz", "No/Where"}).status, 2);
    unsetenv("TZ");
}

} // namespace

// The history's Bundle is glytab-export's of the same file: the same
// entries, the same identifiers (the meter's times: --meter-time, as a
// file has no clock offset); the options that are not right refused.
TEST(HistExport, FhirAsGlytabExports)
{
    Hist h;
    std::string pr = ExportFixture("pr_dmy_24_mmol.dmp");
    AddTestDownload(h.db, ReadTestDump(pr), "2026-12-25T17:05:09+01:00");
    std::string file = h.dir.path + "/b.json";
    RunOut got = h.Run({"export", "--fhir", file, "--tz", "UTC0", "--meter-time", "--id", "A1"});
    EXPECT_EQ(got.status, 0) << got.err;
    RunOut want = RunExp({"--fhir", "-", "--tz", "UTC0", "--id", "A1", pr});
    EXPECT_EQ(FileBytes(file), want.out);
    for (std::vector<std::string> bad :
         {std::vector<std::string>{"export", "--fhir", file, "-o", file},
          {"export", "--fhir", file, "--csv"},
          {"export", "--csv", "--patient", "Ann"},
          {"export", "--fhir", file, "--born", "1950"}})
        EXPECT_EQ(h.Run(bad).status, 2) << bad.back();
}

// Over a history with people, assignments and a flag: --person takes the
// readings of the person's periods of their meters, by name or the
// clinic's identifier, and gives the Bundle's Patient; the list and the
// sheet keep the reading set aside with its flag and reason, the JSON and
// the Bundle leave it out and say so; a person the history does not know
// is a usage error.
TEST(HistExport, PersonAndSetAside)
{
    Hist h;
    AddTestDownload(h.db, FiveDays("OT2"), "2026-03-06T09:00:00+00:00");
    AddTestDownload(h.db, FiveDays("OT3"), "2026-03-06T09:00:00+00:00");
    int64_t ann, bob, id;
    std::string refused;
    ASSERT_TRUE(
        AddPerson(h.db, HistPerson{0, "Ann Example", "1950-02-03", "A-1", ""}, &ann, &refused)
            .ok());
    ASSERT_TRUE(AddPerson(h.db, HistPerson{0, "Bob", "", "", ""}, &bob, &refused).ok());
    int64_t day2 = WallSeconds(WallTime{2026, 3, 2, 0, 0, 0});
    ASSERT_TRUE(
        Assign(h.db, HistAssignment{0, "OT2", ann, day2, day2 + 3 * 86400 - 1, ""}, &id, &refused)
            .ok())
        << refused;
    ASSERT_TRUE(Assign(h.db, HistAssignment{0, "OT3", bob}, &id, &refused).ok()) << refused;
    HistMeter ot2;
    bool found;
    ASSERT_TRUE(FindMeter(h.db, "OT2", &ot2, &found).ok() && found);
    int64_t noon4 = WallSeconds(WallTime{2026, 3, 4, 12, 0, 0});
    ASSERT_TRUE(AddFlag(h.db, HistFlag{0, ot2.id, "", 0, noon4, noon4, FlagTest, "=pen, dry", ""},
                        &id, &refused)
                    .ok())
        << refused;

    RunOut csv = h.Run({"export", "--csv", "--tz", "UTC0", "--person", "Ann Example"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    std::vector<std::string> rows = Lines(csv.out);
    ASSERT_EQ(rows.size(), 5u) << csv.out; // the header, 2 Mar, 3 Mar twice, 4 Mar
    EXPECT_EQ(rows[1].substr(0, 10), "2026-03-02");
    auto end = [](const std::string& row, const std::string& tail) {
        return row.size() >= tail.size() &&
               row.compare(row.size() - tail.size(), tail.size(), tail) == 0;
    };
    EXPECT_TRUE(end(rows[2], ",OT2,meter,,\r")) << rows[2];
    EXPECT_EQ(rows[4].substr(0, 10), "2026-03-04");
    EXPECT_TRUE(end(rows[4], ",OT2,meter,test,\"'=pen, dry\"\r")) << rows[4];
    EXPECT_EQ(csv.err, "");

    RunOut json = h.Run({"export", "--json", "--tz", "UTC0", "--person", "A-1"});
    EXPECT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(Items(json.out, "entries").size(), 3u) << json.out;
    EXPECT_EQ(json.err, "glytab-history: export: not in the JSON: 1 set aside\n");

    std::string file = h.dir.path + "/b.json";
    RunOut fhir = h.Run({"export", "--fhir", file, "--tz", "UTC0", "--person", "Ann Example"});
    EXPECT_EQ(fhir.status, 0) << fhir.err;
    EXPECT_EQ(fhir.err, "glytab-history: export: not in the FHIR Bundle: 1 set aside\n");
    std::string b = FileBytes(file);
    EXPECT_NE(b.find("{\"resourceType\":\"Patient\",\"identifier\":[{\"system\":\"" +
                     std::string(kFhirPatientSystem) +
                     "\",\"value\":\"A-1\"}],\"name\":[{\"text\":\"Ann Example\"}],"
                     "\"birthDate\":\"1950-02-03\"}"),
              std::string::npos)
        << b.substr(0, 400);
    size_t obs = 0;
    for (size_t at = b.find("\"resourceType\":\"Observation\""); at != std::string::npos;
         at = b.find("\"resourceType\":\"Observation\"", at + 1))
        ++obs;
    EXPECT_EQ(obs, 3u);
    EXPECT_EQ(b.find("2026-03-04T12:00"), std::string::npos);

    // Bob's: the other meter's five days, none set aside
    RunOut bobs = h.Run({"export", "--csv", "--tz", "UTC0", "--person", "Bob"});
    EXPECT_EQ(Rows(bobs.out), 6) << bobs.out;
    EXPECT_EQ(bobs.out.find("OT2"), std::string::npos);

    std::string sheet = h.dir.path + "/s.xlsx";
    RunOut x = h.Run({"export", "--xlsx", sheet, "--tz", "UTC0", "--person", "Ann Example"});
    EXPECT_EQ(x.status, 0) << x.err;
    std::string cmd = "unzip -p '" + sheet + "' xl/worksheets/sheet1.xml > '" + sheet + ".xml'";
    ASSERT_EQ(system(cmd.c_str()), 0);
    std::string xml = FileBytes(sheet + ".xml");
    for (const char* t : {">flag<", ">flag_reason<", ">test<", ">=pen, dry<"})
        EXPECT_NE(xml.find(t), std::string::npos) << t;

    RunOut unknown = h.Run({"export", "--csv", "--person", "Nobody"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.err.rfind("glytab-history: export: no person Nobody in the history\n", 0), 0u)
        << unknown.err;
    EXPECT_EQ(h.Run({"export", "--fhir", file, "--person", "Bob", "--id", "B"}).status, 2);
    EXPECT_EQ(h.Run({"export", "--csv", "--person"}).status, 2);
}
