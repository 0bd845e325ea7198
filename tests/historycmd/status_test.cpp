// glytab-history status: per destination of the station's configuration
// and per address with marks, the readings still to go there, counted
// for the kinds of document each destination takes.
#include <gtest/gtest.h>

#include "history/flags.h"
#include "history/open.h"
#include "history/people.h"
#include "history/readings.h"
#include "history/sent.h"
#include "histfill.h"
#include "reading/flag.h"

namespace {

struct Hist {
    ScratchDir dir;
    std::string path = dir.path + "/h.sqlite";
    Db db;
    Hist() { EXPECT_TRUE(OpenHistory(db, path).ok()); }
};

// The records in time order.
std::vector<int64_t> Records(Db& db)
{
    std::vector<int64_t> ids;
    ReadingCursor c;
    EXPECT_TRUE(OpenReadings(db, ReadingQuery{}, &c).ok());
    Reading r;
    bool got = true;
    while (NextReading(&c, &r, &got).ok() && got)
        ids.push_back(r.id);
    return ids;
}

} // namespace

TEST(HistStatus, CountsWhatEachDestinationWaitsFor)
{
    Hist h;
    AddTestDownload(h.db,
                    MakeDump("OT1", " M.D.Y.  ",
                             {"\"THU\",\"03/05/09\",\"10:00:00   \",\"  120 \", 00",
                              "\"WED\",\"03/04/09\",\"22:59:00   \",\"  110 \", 00",
                              "\"WED\",\"03/04/09\",\"08:00:00   \",\"  100 \", 00"}),
                    "2026-03-05T10:02:00+00:00");
    AddTestDownload(
        h.db, MakeDump("OT2", " M.D.Y.  ", {"\"FRI\",\"03/06/09\",\"08:00:00   \",\"  130 \", 00"}),
        "2026-03-06T10:02:00+00:00");
    std::vector<int64_t> ids = Records(h.db);
    ASSERT_EQ(ids.size(), 4u);
    // the site took the first two as entries, the second also as a BG Check;
    // an old site, no longer the station's, took the last as a BG Check
    ASSERT_TRUE(MarkSent(h.db, "https://ns.test",
                         {{ids[0], 0, SentEntry}, {ids[1], 0, SentEntry}, {ids[1], 0, SentBgCheck}})
                    .ok());
    ASSERT_TRUE(MarkSent(h.db, "https://old.test", {{ids[3], 0, SentBgCheck}}).ok());
    std::string conf = h.dir.path + "/station.conf";
    WriteText(conf, "nightscout = https://ns.test/\ntoken-file = t\nreadings-as = entries\n"
                    "nightscout = http://127.0.0.1:9\nsecret-file = s\n"
                    "fhir = https://fhir.test\n");

    RunOut r = RunHist(h.path, {"status", "--config", conf});
    ASSERT_EQ(r.status, 0) << r.err;
    // entries only: two wait at ns.test; all four at the site with no
    // marks; the old site is counted by the kinds it took
    EXPECT_EQ(r.out, "unassigned\thttps://ns.test\tnightscout\t2\n"
                     "unassigned\thttp://127.0.0.1:9\tnightscout\t4\n"
                     "unassigned\thttps://fhir.test\tfhir\t4\n"
                     "unassigned\thttps://old.test\tmarks\t3\n");

    r = RunHist(h.path, {"status", "--config", conf, "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("{\"person\":\"unassigned\",\"destination\":\"https://fhir.test\","
                         "\"kind\":\"fhir\",\"waiting\":4}"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.front(), '[');

    // OT2 is Ann's; one of OT1's readings is set aside: it waits nowhere
    HistPerson ann;
    ann.name = "Ann";
    int64_t id = 0;
    std::string refused;
    ASSERT_TRUE(AddPerson(h.db, ann, &ann.id, &refused).ok()) << refused;
    HistAssignment a;
    a.serial = "OT2";
    a.person = ann.id;
    ASSERT_TRUE(Assign(h.db, a, &id, &refused).ok()) << refused;
    Reading rd;
    HistFlag f;
    f.record = ids[2];
    f.why = FlagControl;
    {
        ReadingCursor c;
        bool got = false;
        ASSERT_TRUE(OpenReadings(h.db, ReadingQuery{}, &c).ok());
        ASSERT_TRUE(NextReading(&c, &rd, &got).ok() && got);
        f.meter = rd.meterId; // the first reading is OT1's
    }
    ASSERT_TRUE(AddFlag(h.db, f, &id, &refused).ok()) << refused;
    r = RunHist(h.path, {"status", "--config", conf});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Ann\thttps://ns.test\tnightscout\t1\n"
                     "unassigned\thttps://ns.test\tnightscout\t0\n"
                     "Ann\thttp://127.0.0.1:9\tnightscout\t1\n"
                     "unassigned\thttp://127.0.0.1:9\tnightscout\t2\n"
                     "Ann\thttps://fhir.test\tfhir\t1\n"
                     "unassigned\thttps://fhir.test\tfhir\t2\n"
                     "Ann\thttps://old.test\tmarks\t0\n"
                     "unassigned\thttps://old.test\tmarks\t2\n");

    // no destination anywhere: no rows, and said
    Hist fresh;
    AddTestDownload(
        fresh.db,
        MakeDump("OT3", " M.D.Y.  ", {"\"FRI\",\"03/06/09\",\"08:00:00   \",\"  130 \", 00"}),
        "2026-03-06T10:02:00+00:00");
    std::string empty = fresh.dir.path + "/station.conf";
    WriteText(empty, "report-days = 14\n");
    for (const char* form : {"", "--json"}) {
        std::vector<std::string> args{"status", "--config", empty};
        if (*form)
            args.push_back(form);
        r = RunHist(fresh.path, args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, *form ? "[]\n" : "");
        EXPECT_NE(r.err.find("status: no destination: " + empty + " names none"), std::string::npos)
            << r.err;
    }

    // a bad configuration line is refused with its place
    WriteText(conf, "nightscout = ftp://ns.test\ntoken-file = t\n");
    r = RunHist(h.path, {"status", "--config", conf});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(conf + ":1: "), std::string::npos) << r.err;
}
