// glytab-report over a history with people: --person selects the readings
// of the person's assignments and fills the patient's head, a flag the
// history keeps sets a reading aside, and the previous period is read the
// same way.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "companion/exits.h"
#include "history/flags.h"
#include "history/open.h"
#include "history/people.h"
#include "history/records.h"
#include "historycmd/histfill.h"
#include "reading/flag.h"
#include "prepared.h"
#include "report/run.h"
#include "support/fixture.h"

namespace {

// One reading a day at hour h of value v(d), on days first..last of month
// mo 2026.
std::vector<std::string> Lines(int mo, int first, int last, int h, int (*v)(int))
{
    std::vector<std::string> out;
    for (int d = last; d >= first; --d) { // a dump lists the newest first
        char t[64];
        snprintf(t, sizeof t, "\"MON\",\"%02d/%02d/26\",\"%02d:00:00   \",\"  %3d \", 00", mo, d, h,
                 v(d));
        out.push_back(t);
    }
    return out;
}

// Ann's meter OT00000001: 100 + d on 1-14 March, 150 on 15-28 February;
// Bob's OT00000002: 300 on 1-14 March. Ann's reading of 10 March is set
// aside (a control solution), and all of Bob's (not his).
TEST(ReportPerson, SelectsByAssignmentAndSetsAsideTheFlagged)
{
    ScratchDir dir;
    std::string db = dir.path + "/history.db";
    {
        Db h;
        ASSERT_TRUE(OpenHistory(h, db).ok());
        std::vector<std::string> ann = Lines(3, 1, 14, 8, [](int d) { return 100 + d; });
        std::vector<std::string> feb = Lines(2, 15, 28, 8, [](int) { return 150; });
        ann.insert(ann.end(), feb.begin(), feb.end());
        AddTestDownload(h, MakeDump("OT00000001", " M.D.Y.  ", ann), "2026-03-14T20:00:00+00:00");
        AddTestDownload(
            h, MakeDump("OT00000002", " M.D.Y.  ", Lines(3, 1, 14, 12, [](int) { return 300; })),
            "2026-03-14T20:00:00+00:00");
        std::string refused;
        int64_t annId = 0, bobId = 0, id = 0;
        HistPerson a;
        a.name = "Ann Example";
        a.born = "1950-02-03";
        a.ident = "MRN-0042";
        ASSERT_TRUE(AddPerson(h, a, &annId, &refused).ok());
        HistPerson b;
        b.name = "Bob";
        ASSERT_TRUE(AddPerson(h, b, &bobId, &refused).ok());
        HistAssignment as;
        as.serial = "OT00000001";
        as.person = annId;
        ASSERT_TRUE(Assign(h, as, &id, &refused).ok()) << refused;
        as.serial = "OT00000002";
        as.person = bobId;
        ASSERT_TRUE(Assign(h, as, &id, &refused).ok()) << refused;
        HistMeter m;
        bool found = false;
        ASSERT_TRUE(FindMeter(h, "OT00000001", &m, &found).ok());
        ASSERT_TRUE(found);
        HistFlag f;
        f.meter = m.id;
        f.since = WallSeconds({2026, 3, 10, 0, 0, 0});
        f.until = WallSeconds({2026, 3, 10, 23, 59, 59});
        f.why = FlagControl;
        f.reason = "control bottle";
        ASSERT_TRUE(AddFlag(h, f, &id, &refused).ok()) << refused;
        // all of Bob's March set aside
        ASSERT_TRUE(FindMeter(h, "OT00000002", &m, &found).ok());
        f.meter = m.id;
        f.since = WallSeconds({2026, 3, 1, 0, 0, 0});
        f.until = WallSeconds({2026, 3, 31, 0, 0, 0});
        f.why = FlagNotPerson;
        f.reason = "";
        ASSERT_TRUE(AddFlag(h, f, &id, &refused).ok()) << refused;
    }
    const std::vector<std::string> period{"--db",   db,   "--until", "2026-03-14",
                                          "--days", "14", "-o",      "/dev/null"};
    const struct {
        std::vector<std::string> args;
        int readings, setAside, before;
        const char *patient, *born, *id;
        size_t meters;
    } cases[] = {
        {{"--person", "Ann Example"}, 13, 1, 14, "Ann Example", "1950-02-03", "MRN-0042", 1},
        {{"--person", "MRN-0042", "--patient", "A. E.", "--id", "X-1"},
         13,
         1,
         14,
         "A. E.",
         "1950-02-03",
         "X-1",
         1},
        {{"--person", "Bob"}, 0, 14, 0, "Bob", "", "", 1},
        {{}, 13, 15, 14, "", "", "", 2},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = period;
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(c.args.empty() ? "everyone" : c.args[1]);
        Prepared p = Prepare(args);
        ASSERT_EQ(p.status, 0) << p.err;
        const ReportData& d = p.data;
        EXPECT_EQ(d.stats.readings, c.readings);
        ASSERT_EQ(d.setAside.size(), size_t(c.setAside));
        for (const RepRec& rr : d.setAside) {
            bool ann = rr.rec.serial == "OT00000001";
            EXPECT_EQ(rr.rec.flag, ann ? FlagControl : FlagNotPerson);
            EXPECT_EQ(rr.rec.flagReason, ann ? "control bottle" : "");
            if (ann)
                EXPECT_EQ(rr.at.d, 10);
        }
        EXPECT_EQ(d.previous.stats.readings, c.before);
        EXPECT_EQ(d.patient, c.patient);
        EXPECT_EQ(d.born, c.born);
        EXPECT_EQ(d.patientId, c.id);
        EXPECT_EQ(d.meters.size(), c.meters);
    }
    // Ann's mean leaves out the 110 of 10 March: (1 + ... + 14 - 10) / 13 + 100
    Prepared ann = Prepare({"--db", db, "--until", "2026-03-14", "--days", "14", "--person",
                            "Ann Example", "-o", "/dev/null"});
    EXPECT_NEAR(ann.data.stats.mean, 100 + (105.0 - 10) / 13, 1e-9);
    EXPECT_DOUBLE_EQ(ann.data.previous.stats.mean, 150);

    // the PDF: the head from the person, the line of the set aside, the
    // reading greyed in the logbook with why; a period all set aside still
    // has its logbook, with no figure
    const struct {
        const char* person;
        std::vector<const char*> want;
    } pdfs[] = {
        {"Ann Example",
         {"Patient: Ann Example", "Born: 1950-02-03", "ID: MRN-0042",
          "1 reading set aside: 1 control-solution", "08:00 110",
          "set aside:", "The previous period", "2026-02-15 to 2026-02-28"}},
        {"Bob",
         {"Patient: Bob", "14 readings set aside: 14 not-this-person", "12:00 300",
          "Estimated A1C: too few readings", "No readings in the previous period"}},
    };
    for (const auto& c : pdfs) {
        SCOPED_TRACE(c.person);
        std::string pdf = dir.path + "/r.pdf";
        std::vector<std::string> run{"--db", db,         "--until", "2026-03-14", "--days",
                                     "14",   "--person", c.person,  "-o",         pdf};
        std::vector<char*> argv{const_cast<char*>("glytab-report")};
        for (std::string& a : run)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ASSERT_EQ(RunReport(int(argv.size() - 1), argv.data(), stdout, stderr), 0);
        std::string text;
        FILE* t = popen(("pdftotext -layout '" + pdf + "' -").c_str(), "r");
        char buf[4096];
        for (size_t n; t && (n = fread(buf, 1, sizeof buf, t)) > 0;)
            text.append(buf, n);
        if (t)
            pclose(t);
        for (const char* w : c.want)
            EXPECT_NE(text.find(w), std::string::npos) << w << "\n" << text;
    }

    // an unknown person is named; dump files have none
    Prepared none = Prepare({"--db", db, "--person", "Carol", "-o", "/dev/null"});
    EXPECT_EQ(none.status, CompBadInput);
    EXPECT_NE(none.err.find("no person Carol in the history"), std::string::npos) << none.err;
    Prepared files = Prepare(
        {"--from", FixturePath("dump/onetouch.dmp"), "--person", "Ann Example", "-o", "/dev/null"});
    EXPECT_EQ(files.status, CompBadInput);
    EXPECT_NE(files.err.find("--person goes with the history"), std::string::npos) << files.err;
    EXPECT_EQ(Prepare({"--db", db, "--person", "", "-o", "/dev/null"}).status, CompBadInput);
}

} // namespace
