// The history's readings streamed back in time order.
#include "histtest.h"

#include "history/add.h"
#include "history/open.h"
#include "history/readings.h"
#include "history/records.h"

#include <gtest/gtest.h>

#include "support/tempdir.h"

namespace {

// One reading as a line such as "28 08:00 OTB glucose 101~"; the tilde marks a value whose
// mgdlKnown is false, here those of the mmol/L meter. meterTime picks the clock the time is shown
// by.
std::string Text(const Reading& r, bool meterTime)
{
    WallTime t = ReadingTime(r, meterTime);
    char b[64];
    snprintf(b, sizeof b, "%02d %02d:%02d %s %s", t.d, t.h, t.mi, r.serial.c_str(),
             ReadingKindName(r.kind));
    std::string s = b;
    if (r.hasValue)
        s += " " + std::to_string(int(r.mgdl)) + (r.mgdlKnown ? "" : "~");
    // std::to_string gives 2.5 as "2.500000", so the first four characters are "2.50".
    if (r.hasAmount)
        s += " " + std::to_string(r.amount).substr(0, 4);
    if (r.times > 1)
        s += " x" + std::to_string(r.times);
    return s;
}

std::string All(Db& db, const ReadingQuery& q)
{
    ReadingCursor c;
    DbResult r = OpenReadings(db, q, &c);
    EXPECT_TRUE(r.ok()) << r.message;
    std::string out;
    Reading rd;
    bool got = false;
    // r is assigned in the condition so that the check after the loop can tell a failed read from
    // the end of the readings.
    while ((r = NextReading(&c, &rd, &got)).ok() && got)
        out += Text(rd, q.meterTime) + "\n";
    EXPECT_TRUE(r.ok()) << r.message;
    return out;
}

TEST(OpenReadings, InTimeOrderByMeterAndSpan)
{
    TempDir t("glytab-history");
    Db db;
    ASSERT_TRUE(OpenHistory(db, (t.path / "h.sqlite").string()).ok());
    // meter A, its clock an hour behind; within a minute the dump lists
    // the newer line first
    HistDownload a =
        FormDownload(MgUs,
                     {FormLine(MgUs, 29, 8, 0, "  120 "), FormLine(MgUs, 29, 8, 0, "I  2.5 ", "01"),
                      FormLine(MgUs, 29, 7, 0, " HIGH "), FormLine(MgUs, 28, 7, 0, "  110 "),
                      FormLine(MgUs, 28, 7, 0, "  110 ")},
                     "OTA");
    a.hasClock = true;
    // The two seconds over the hour are dropped: 08:00:00 on the meter becomes 09:00:00, and the
    // reading's offset is 3600 below.
    a.clockOffset = 3600 + 2;
    ASSERT_TRUE(AddDownload(db, a).result.ok());
    // meter B, in mmol/L, no clock read
    HistDownload b = FormDownload(
        MmolEu, {FormLine(MmolEu, 29, 8, 30, "MM 6.5 "), FormLine(MmolEu, 28, 8, 0, "MM 5.6 ")},
        "OTB");
    ASSERT_TRUE(AddDownload(db, b).result.ok());

    // Bolus comes before glucose at 29 09:00 because the dump lists the newer line first and the
    // history streams the older one first. The two equal lines of the 28th are one reading with
    // x2.
    EXPECT_EQ(All(db, {}), "28 08:00 OTA glucose 110 x2\n"
                           "28 08:00 OTB glucose 101~\n"
                           "29 08:00 OTA high\n"
                           "29 08:30 OTB glucose 117~\n"
                           "29 09:00 OTA bolus 2.50\n"
                           "29 09:00 OTA glucose 120\n");
    ReadingQuery mine;
    mine.meter = 1;
    mine.meterTime = true;
    EXPECT_EQ(All(db, mine), "28 07:00 OTA glucose 110 x2\n"
                             "29 07:00 OTA high\n"
                             "29 08:00 OTA bolus 2.50\n"
                             "29 08:00 OTA glucose 120\n");
    // The bounds are true times and both are included: the high at 07:00 on the meter is 08:00
    // here and gets in.
    ReadingQuery span;
    span.since = WallSeconds({1996, 3, 29, 8, 0, 0});
    span.until = WallSeconds({1996, 3, 29, 9, 0, 0});
    EXPECT_EQ(All(db, span), "29 08:00 OTA high\n"
                             "29 08:30 OTB glucose 117~\n"
                             "29 09:00 OTA bolus 2.50\n"
                             "29 09:00 OTA glucose 120\n");

    // every field of one
    ReadingCursor c;
    ReadingQuery one;
    one.meter = 1;
    // Equal bounds select a single second, which holds the bolus and then the glucose.
    one.since = one.until = WallSeconds({1996, 3, 29, 9, 0, 0});
    ASSERT_TRUE(OpenReadings(db, one, &c).ok());
    Reading r;
    bool got = false;
    ASSERT_TRUE(NextReading(&c, &r, &got).ok());
    ASSERT_TRUE(got);
    EXPECT_GT(r.id, 0);
    EXPECT_EQ(r.meterId, 1);
    EXPECT_EQ(r.download, 1);
    EXPECT_EQ(r.kind, RdBolus);
    EXPECT_EQ(r.event, 1);
    EXPECT_TRUE(r.hasAmount);
    EXPECT_DOUBLE_EQ(r.amount, 2.5);
    EXPECT_TRUE(r.hasOffset);
    EXPECT_EQ(r.offset, 3600);
    EXPECT_EQ(r.line, a.lines[1]);
    ASSERT_TRUE(NextReading(&c, &r, &got).ok());
    EXPECT_EQ(r.mgdl, 120);
    EXPECT_TRUE(r.mgdlKnown);
    ASSERT_TRUE(NextReading(&c, &r, &got).ok());
    EXPECT_FALSE(got);
    // Reading past the end is allowed: it stays ok and again gives nothing.
    ASSERT_TRUE(NextReading(&c, &r, &got).ok());
    EXPECT_FALSE(got);

    // glytab-history dump's reader: the lines as stored, by download
    std::vector<HistRecord> recs;
    ASSERT_TRUE(ReadRecords(db, 1, &recs).ok());
    // Five lines went in, but the repeated one is stored once with its count. Records keep the
    // dump's order, newest first, unlike the cursor.
    ASSERT_EQ(recs.size(), 4u);
    EXPECT_EQ(recs[0].line, a.lines[0]);
    EXPECT_EQ(recs[3].line, a.lines[3]);
    EXPECT_EQ(recs[3].times, 2);
    EXPECT_EQ(recs[3].first, 1);
}

} // namespace
