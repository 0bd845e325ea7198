// glytab-report's command line for the clinic's pages: the testing goal,
// the sources read from the files or the history, the lab's A1C.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "history/open.h"
#include "historycmd/histfill.h"
#include "prepared.h"
#include "report/run.h"
#include "support/fixture.h"

namespace {

// Each row's arguments follow a valid command line, so the goal option alone decides the outcome.
// Without it the goal is 4; 24 is accepted while 0, 25, a word and a missing number end with
// status 2 and the same message. The goal of 0 in the failing rows is not compared.
TEST(ClinicRun, TheTestingGoal)
{
    std::string f = FixturePath("dump/onetouch.dmp");
    const struct {
        std::vector<std::string> args;
        int status, goal;
    } cases[] = {
        {{}, 0, 4},
        {{"--tests-per-day", "6"}, 0, 6},
        {{"--tests-per-day=24"}, 0, 24},
        {{"--tests-per-day", "0"}, 2, 0},
        {{"--tests-per-day", "25"}, 2, 0},
        {{"--tests-per-day", "x"}, 2, 0},
        {{"--tests-per-day"}, 2, 0},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"--from", f, "-o", "/dev/null"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Prepared p = Prepare(args);
        SCOPED_TRACE(args.back());
        EXPECT_EQ(p.status, c.status) << p.err;
        if (c.status == 0)
            EXPECT_EQ(p.data.testsPerDay, c.goal);
        else
            EXPECT_NE(p.err.find("--tests-per-day needs a number from 1 to 24"), std::string::npos)
                << p.err;
    }
}

// The same Prepare is run on a dump file and then on a history database; fromFiles tells the two
// apart. The file run yields a digest and no lab values, the history run a clock offset and the
// lab's A1C.
TEST(ClinicRun, TheSourcesOfFilesAndOfTheHistory)
{
    std::string f = FixturePath("dump/onetouch.dmp");
    Prepared p = Prepare({"--from", f, "--since", "1996-03-01", "-o", "/dev/null"});
    ASSERT_EQ(p.status, 0) << p.err;
    ASSERT_TRUE(p.data.provenance.known);
    EXPECT_TRUE(p.data.provenance.fromFiles);
    ASSERT_EQ(p.data.provenance.origins.size(), 1u);
    EXPECT_EQ(p.data.provenance.origins[0].records, 6);
    EXPECT_EQ(p.data.provenance.origins[0].sha256.size(), 64u);
    EXPECT_TRUE(p.data.labA1c.empty());

    ScratchDir dir;
    std::string db = dir.path + "/history.db";
    {
        // The inner scope ends h before RunHist and Prepare are given the same database by its
        // path.
        Db h;
        ASSERT_TRUE(OpenHistory(h, db).ok());
        int64_t offset = 300;
        AddTestDownload(h,
                        MakeDump("OT00000001", " M.D.Y.  ",
                                 {"\"TUE\",\"03/10/26\",\"08:00:00   \",\"  130 \", 00",
                                  "\"THU\",\"03/05/26\",\"08:00:00   \",\"  60 \", 00"}),
                        "2026-03-10T09:00:00+00:00", &offset);
    }
    // The lab value goes in through the history's own command line, after the database exists and
    // before Prepare reads it, so the check below covers the way from that command to the report's
    // data.
    ASSERT_EQ(RunHist(db, {"a1c", "add", "2026-03-01", "6.8"}).status, 0);
    p = Prepare({"--db", db, "-o", "/dev/null"});
    ASSERT_EQ(p.status, 0) << p.err;
    ASSERT_TRUE(p.data.provenance.known);
    EXPECT_FALSE(p.data.provenance.fromFiles);
    ASSERT_EQ(p.data.provenance.origins.size(), 1u);
    EXPECT_EQ(p.data.provenance.origins[0].offset, 300);
    EXPECT_EQ(p.data.provenance.typedIn, 0);
    ASSERT_EQ(p.data.labA1c.size(), 1u);
    EXPECT_DOUBLE_EQ(p.data.labA1c[0].value, 6.8);
}

} // namespace
