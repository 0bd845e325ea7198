// glytab-history export: the same CSV and JSON as glytab-export writes for
// the dumps the history was filled from, chosen by date and meter, the
// clock offset applied, and the same again after everything is added twice.
#include <cstdio>
#include <gtest/gtest.h>
#include <string>

#include "dump/fields.h"
#include "history/open.h"
#include "histfill.h"

namespace {

struct Hist {
    ScratchDir dir;
    std::string path = dir.path + "/h.sqlite";
    Db db;
    Hist() { EXPECT_TRUE(OpenHistory(db, path).ok()); }
    RunOut Run(std::vector<std::string> args) { return RunHist(path, args); }
};

const char Zone[] = "America/New_York";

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
            EXPECT_EQ(got.out, want.out) << form;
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
    EXPECT_EQ(one.out, otCsv);
    // by serial number: one header row, then each meter's rows
    RunOut all = h.Run({"export", "--csv", "--tz", Zone});
    EXPECT_EQ(all.out, otCsv + prCsv.substr(prCsv.find('\n') + 1));

    // one JSON document: each meter's entries, then each one's treatments
    std::string otJson = RunExp({"--json", "--tz", Zone, ot}).out;
    std::string prJson = RunExp({"--json", "--tz", Zone, pr}).out;
    auto part = [](const std::string& j, const char* key) {
        size_t a = j.find(std::string("\"") + key + "\":[") + strlen(key) + 4;
        size_t b = j.find("\n]", a);
        return b == std::string::npos ? std::string() : j.substr(a, b - a);
    };
    std::string want = "{\"entries\":[" + part(otJson, "entries") + "," + part(prJson, "entries") +
                       "\n],\"treatments\":[" + part(prJson, "treatments") + "\n]}\n";
    ASSERT_EQ(part(otJson, "treatments"), "");
    EXPECT_EQ(h.Run({"export", "--json", "--tz", Zone}).out, want);

    RunOut none = h.Run({"export", "--csv", "--meter", "NOSUCH"});
    EXPECT_EQ(none.status, 2);
    EXPECT_NE(none.err.find("no meter NOSUCH"), std::string::npos) << none.err;
}

// A meter whose clock stood at 2009 while the PC said 2026 (the same
// calendar: 1 January a Thursday both years), 2 minutes behind besides.
TEST(HistExport, ClockCorrectShiftsByTheFirstDownloadsOffset)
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

    RunOut plain = h.Run({"export", "--csv", "--tz", "UTC0"});
    RunOut fixed = h.Run({"export", "--csv", "--tz", "UTC0", "--clock-correct"});
    EXPECT_EQ(fixed.status, 0) << fixed.err;
    auto times = [](const std::string& csv) {
        std::string s;
        for (size_t p = csv.find('\n'); p + 1 < csv.size(); p = csv.find('\n', p + 1))
            s += csv.substr(p + 1, csv.find(',', p) - p - 1) + " ";
        return s;
    };
    EXPECT_EQ(times(plain.out), "2009-03-06T08:00:00+00:00 2009-03-05T10:00:00+00:00 "
                                "2009-03-04T22:59:00+00:00 ");
    EXPECT_EQ(times(fixed.out), "2026-03-05T10:02:00+00:00 2026-03-04T23:01:00+00:00 "
                                "2009-03-06T08:00:00+00:00 ");
    EXPECT_EQ((DaysFromCivil(2026, 3, 5) + 4) % 7, (DaysFromCivil(2009, 3, 5) + 4) % 7);
    // the dates are chosen after the shift
    RunOut since =
        h.Run({"export", "--csv", "--tz", "UTC0", "--clock-correct", "--since", "2026-03-05"});
    EXPECT_EQ(times(since.out), "2026-03-05T10:02:00+00:00 ");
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
    std::string want = RunExp({"--csv", "--tz", "UTC0", d.path + "/whole.dmp"}).out;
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
