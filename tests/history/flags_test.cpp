// Readings set aside: a flag on one record or on a period of a meter, the
// newest flag winning, the flag given with each reading by the cursor and
// taken away again; a flag follows its reading when a download shows the
// reading's mg/dL.
#include "histtest.h"

#include "history/flags.h"
#include "history/open.h"
#include "history/readings.h"
#include "history/sent.h"
#include "reading/flag.h"

#include <gtest/gtest.h>

#include "support/tempdir.h"

namespace {

int64_t At(int d, int h, int mi) { return WallSeconds({1996, 3, d, h, mi, 0}); }

// Each reading as "day hh:mm value flag(reason)".
std::string Flagged(Db& db, const ReadingQuery& q = {})
{
    ReadingCursor c;
    DbResult res = OpenReadings(db, q, &c);
    EXPECT_TRUE(res.ok()) << res.message;
    std::string s;
    Reading r;
    bool got = false;
    while ((res = NextReading(&c, &r, &got)).ok() && got) {
        char t[64];
        snprintf(t, sizeof t, "%02d %02d:%02d %s %d", r.meter.d, r.meter.h, r.meter.mi,
                 r.serial.c_str(), int(r.mgdl));
        s += t;
        if (r.flag != FlagNone)
            s += std::string(" ") + FlagName(r.flag) + "(" + r.flagReason + ")";
        s += "\n";
    }
    EXPECT_TRUE(res.ok()) << res.message;
    return s;
}

struct Fixture {
    TempDir t{"glytab-history"};
    Db db;
    void SetUp()
    {
        ASSERT_TRUE(OpenHistory(db, (t.path / "h.sqlite").string()).ok());
        ASSERT_TRUE(AddDownload(db, FormDownload(MgUs,
                                                 {FormLine(MgUs, 29, 8, 0, "  120 "),
                                                  FormLine(MgUs, 28, 8, 0, "  110 "),
                                                  FormLine(MgUs, 27, 8, 0, "  100 ")},
                                                 "OTA"))
                        .result.ok());
        ASSERT_TRUE(AddDownload(db, FormDownload(MgUs, {FormLine(MgUs, 28, 9, 0, "  200 ")}, "OTB"))
                        .result.ok());
    }
    int64_t Record(const char* sql) { return QueryInt(db, sql); }
    int64_t Add(HistFlag f, std::string* refused)
    {
        int64_t id = 0;
        DbResult r = AddFlag(db, f, &id, refused);
        EXPECT_TRUE(r.ok()) << r.message;
        return id;
    }
};

HistFlag OnRecord(int64_t meter, int64_t record, int why, const char* reason)
{
    HistFlag f;
    f.meter = meter;
    f.record = record;
    f.why = why;
    f.reason = reason;
    return f;
}

HistFlag OnPeriod(int64_t meter, int64_t since, int64_t until, int why, const char* reason)
{
    HistFlag f;
    f.meter = meter;
    f.since = since;
    f.until = until;
    f.why = why;
    f.reason = reason;
    return f;
}

TEST(Flags, OneRecordAPeriodTheNewestAndUnflag)
{
    Fixture f;
    f.SetUp();
    const std::string plain = "27 08:00 OTA 100\n28 08:00 OTA 110\n28 09:00 OTB 200\n"
                              "29 08:00 OTA 120\n";
    EXPECT_EQ(Flagged(f.db), plain);
    int64_t r110 = f.Record("SELECT id FROM records WHERE mgdl = 110");
    int64_t r200 = f.Record("SELECT id FROM records WHERE mgdl = 200");
    std::string refused;
    // refused, and nothing written
    struct Bad {
        HistFlag flag;
        const char* refused;
    } bad[] = {
        {OnRecord(1, r200, FlagTest, ""), "record 4 is not of meter OTA"},
        {OnRecord(1, 99, FlagTest, ""), "the history has no record 99"},
        {OnPeriod(1, At(29, 0, 0), At(28, 0, 0), FlagTest, ""), "the period ends before it begins"},
        {OnPeriod(9, At(28, 0, 0), At(29, 0, 0), FlagTest, ""), "the history has no meter 9"},
        {OnPeriod(1, At(28, 0, 0), At(29, 0, 0), FlagNone, ""),
         "a flag needs one of not-this-person, control-solution, test or error"},
    };
    for (const Bad& b : bad) {
        EXPECT_EQ(f.Add(b.flag, &refused), 0);
        EXPECT_EQ(refused, b.refused);
    }
    EXPECT_EQ(QueryInt(f.db, "SELECT count(*) FROM flags"), 0);
    ASSERT_EQ(r200, 4); // the refusal above names it

    int64_t one = f.Add(OnRecord(1, r110, FlagControl, "red cap"), &refused);
    EXPECT_EQ(Flagged(f.db), "27 08:00 OTA 100\n28 08:00 OTA 110 control-solution(red cap)\n"
                             "28 09:00 OTB 200\n29 08:00 OTA 120\n");
    // a period over OTA's 28th and 29th, set later: newer than the record's
    int64_t span =
        f.Add(OnPeriod(1, At(28, 0, 0), At(29, 8, 0), FlagNotPerson, "grandson"), &refused);
    EXPECT_EQ(Flagged(f.db), "27 08:00 OTA 100\n28 08:00 OTA 110 not-this-person(grandson)\n"
                             "28 09:00 OTB 200\n29 08:00 OTA 120 not-this-person(grandson)\n");
    // newer still, on the one record again
    int64_t again = f.Add(OnRecord(1, r110, FlagError, ""), &refused);
    EXPECT_EQ(Flagged(f.db), "27 08:00 OTA 100\n28 08:00 OTA 110 error()\n"
                             "28 09:00 OTB 200\n29 08:00 OTA 120 not-this-person(grandson)\n");
    // one meter's readings only, and at the meter's time: the same flags
    ReadingQuery q;
    q.meter = 1;
    q.meterTime = true;
    EXPECT_EQ(Flagged(f.db, q), "27 08:00 OTA 100\n28 08:00 OTA 110 error()\n"
                                "29 08:00 OTA 120 not-this-person(grandson)\n");

    std::vector<HistFlag> list;
    ASSERT_TRUE(ListFlags(f.db, 0, &list).ok());
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].serial, "OTA");
    EXPECT_EQ(list[1].record, 0);
    EXPECT_EQ(list[1].since, At(28, 0, 0));
    EXPECT_EQ(list[1].why, FlagNotPerson);
    EXPECT_EQ(list[1].set.size(), 20u);
    ASSERT_TRUE(ListFlags(f.db, 2, &list).ok());
    EXPECT_TRUE(list.empty());

    bool found = false;
    for (int64_t id : {again, span}) {
        ASSERT_TRUE(RemoveFlag(f.db, id, &found).ok());
        EXPECT_TRUE(found);
    }
    EXPECT_EQ(Flagged(f.db), "27 08:00 OTA 100\n28 08:00 OTA 110 control-solution(red cap)\n"
                             "28 09:00 OTB 200\n29 08:00 OTA 120\n");
    ASSERT_TRUE(RemoveFlag(f.db, one, &found).ok());
    ASSERT_TRUE(RemoveFlag(f.db, one, &found).ok());
    EXPECT_FALSE(found);
    EXPECT_EQ(Flagged(f.db), plain);
}

// A reading known in mmol/L only, flagged, then shown in mg/dL by a later
// download: its row goes into the mg/dL one, and the flag goes with it.
TEST(Flags, FollowTheirReadingIntoItsMgdlRow)
{
    TempDir t("glytab-history");
    Db db;
    ASSERT_TRUE(OpenHistory(db, (t.path / "h.sqlite").string()).ok());
    ASSERT_TRUE(
        AddDownload(db, FormDownload(MgUs, {FormLine(MgUs, 26, 7, 0, "   59 ")})).result.ok());
    ASSERT_TRUE(AddDownload(db, FormDownload(MmolEu, {FormLine(MmolEu, 26, 7, 0, "MM 3.3 "),
                                                      FormLine(MmolEu, 26, 7, 0, "MM 3.3 ")}))
                    .result.ok());
    int64_t mmol = QueryInt(db, "SELECT id FROM records WHERE mgdl IS NULL");
    ASSERT_NE(mmol, 0);
    int64_t id = 0;
    std::string refused;
    ASSERT_TRUE(AddFlag(db, OnRecord(1, mmol, FlagTest, "bench"), &id, &refused).ok());
    ASSERT_EQ(refused, "");
    HistAdded a = AddDownload(db, FormDownload(MgUs, {FormLine(MgUs, 26, 7, 0, "   59 "),
                                                      FormLine(MgUs, 26, 7, 0, "   59 ")}));
    ASSERT_TRUE(a.result.ok()) << a.result.message;
    EXPECT_EQ(QueryInt(db, "SELECT count(*) FROM records"), 1);
    EXPECT_EQ(QueryInt(db, "SELECT record_id FROM flags"), QueryInt(db, "SELECT id FROM records"));
    EXPECT_EQ(Flagged(db), "26 07:00 OT20341157 59 test(bench)\n");
}

// A reading set aside after it was sent: its marks at one destination
// are taken back, the other kinds and destinations' stay.
TEST(Flags, MarksTakenBack)
{
    Fixture f;
    f.SetUp();
    ASSERT_TRUE(
        MarkSent(f.db, "https://ns", {{1, 0, SentEntry}, {1, 0, SentBgCheck}, {3, 0, SentEntry}})
            .ok());
    ASSERT_TRUE(MarkSent(f.db, "https://other", {{1, 0, SentEntry}}).ok());
    ASSERT_TRUE(UnmarkSent(f.db, "https://ns", {{1, 0, SentEntry}, {2, 0, SentEntry}}).ok());
    EXPECT_EQ(QueryRows(f.db, "SELECT url || ' ' || record_id || ' ' || kind FROM sent ORDER BY 1"),
              "https://ns 1 bgcheck\nhttps://ns 3 entry\nhttps://other 1 entry\n");
}

} // namespace
