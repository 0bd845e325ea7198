// The history counts a reading once whatever form printed it.
#include "histtest.h"

#include "dump/fields.h"
#include "history/add.h"
#include "history/check.h"
#include "history/contains.h"
#include "history/open.h"
#include "history/sent.h"
#include "reading/identity.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "support/tempdir.h"

namespace {

struct Open {
    TempDir t{"glytab-history"};
    Db db;
    Open() { EXPECT_TRUE(OpenHistory(db, (t.path / "h.sqlite").string()).ok()); }
};

std::string L(HistForm f, int d, int h, int mi, const char* reading, const char* event = "00")
{
    return FormLine(f, d, h, mi, reading, event);
}

void ExpectSound(Db& db)
{
    HistCheck c;
    ASSERT_TRUE(CheckHistory(db, &c).ok());
    for (const std::string& p : c.problems)
        ADD_FAILURE() << p;
}

// Downloads of one meter in turn: what each adds, what HistoryMissing said
// it lacked before, and the readings and rows held at the end.
TEST(HistoryIdentity, OneReadingWhateverTheForm)
{
    struct Step {
        HistForm form;
        std::vector<std::string> lines;
        int fresh;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        int64_t readings, rows;
    } cases[] = {
        {"mg/dL M.D.Y 12 h, then mmol/L D.M.Y 24 h, then mg/dL D.M.Y 24 h",
         {{MgUs, {L(MgUs, 29, 18, 53, "  117 ", "06")}, 1},
          {MmolEu, {L(MmolEu, 29, 18, 53, "MM 6.5 ", "06")}, 0},
          {MgEu24, {L(MgEu24, 29, 18, 53, "  117 ", "06")}, 0}},
         1,
         1},
        {"mmol/L first: the mg/dL download reveals it",
         {{MmolUs12, {L(MmolUs12, 29, 0, 5, "MM 6.5 ")}, 1},
          {MgUs, {L(MgUs, 29, 0, 5, "  117 ")}, 0}},
         1,
         1},
        {"59 and 60 both show 3.3",
         {{MmolEu, {L(MmolEu, 29, 7, 0, "MM 3.3 ")}, 1},
          {MgUs, {L(MgUs, 29, 7, 0, "   59 ")}, 0},
          {MgEu24, {L(MgEu24, 29, 7, 0, "   60 ")}, 1}},
         2,
         2},
        {"63 is not 3.4, 62 is",
         {{MgUs, {L(MgUs, 29, 7, 0, "   63 "), L(MgUs, 28, 7, 0, "   62 ")}, 2},
          {MmolEu, {L(MmolEu, 29, 7, 0, "MM 3.4 "), L(MmolEu, 28, 7, 0, "MM 3.4 ")}, 1}},
         3,
         3},
        {"repeats: the most one download held; 100 and 101 both show 5.6",
         {{MgUs, {L(MgUs, 29, 7, 0, "  100 "), L(MgUs, 29, 7, 0, "  100 ")}, 2},
          {MmolEu, {L(MmolEu, 29, 7, 0, "MM 5.6 ")}, 0},
          {MmolEu,
           {L(MmolEu, 29, 7, 0, "MM 5.6 "), L(MmolEu, 29, 7, 0, "MM 5.6 "),
            L(MmolEu, 29, 7, 0, "MM 5.6 ")},
           1},
          {MgUs, {L(MgUs, 29, 7, 0, "  100 "), L(MgUs, 29, 7, 0, "  101 ")}, 0},
          {MgUs, {L(MgUs, 29, 7, 0, "  101 "), L(MgUs, 29, 7, 0, "  101 ")}, 1}},
         4,
         2},
        {"every kind across the forms",
         {{MgUs,
           {L(MgUs, 27, 23, 5, " HIGH ", "12"), L(MgUs, 26, 9, 45, "! HIGH"),
            L(MgUs, 25, 12, 14, "  143?", "03"), L(MgUs, 24, 12, 14, "  ??? "),
            L(MgUs, 23, 9, 15, "C 108 "), L(MgUs, 22, 7, 0, "I  12 ", "03"),
            L(MgUs, 22, 0, 30, "I  2.5 ", "01"), L(MgUs, 21, 13, 30, "I 045 ", "04")},
           8},
          {MmolEu,
           {L(MmolEu, 27, 23, 5, " HIGH ", "12"), L(MmolEu, 26, 9, 45, "! HIGH"),
            L(MmolEu, 25, 12, 14, "   7.9?", "03"), L(MmolEu, 24, 12, 14, "MM ???"),
            L(MmolEu, 23, 9, 15, "C  6.0 "), L(MmolEu, 22, 7, 0, "I  12 ", "03"),
            L(MmolEu, 22, 0, 30, "I  2.5 ", "01"), L(MmolEu, 21, 13, 30, "I 045 ", "04"),
            L(MmolEu, 22, 7, 0, "I  12 ", "04")},
           1}},
         9,
         9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open h;
        int n = 0;
        for (const Step& s : c.steps) {
            ++n;
            HistDownload d = FormDownload(s.form, s.lines);
            int missing = -1;
            ASSERT_TRUE(HistoryMissing(h.db, d.header, d.lines, &missing).ok());
            EXPECT_EQ(missing, s.fresh) << "download " << n;
            HistAdded a = AddDownload(h.db, d);
            ASSERT_TRUE(a.result.ok()) << a.result.message;
            EXPECT_EQ(a.fresh, s.fresh) << "download " << n;
            ASSERT_TRUE(HistoryMissing(h.db, d.header, d.lines, &missing).ok());
            EXPECT_EQ(missing, 0) << "download " << n << " again";
        }
        EXPECT_EQ(QueryInt(h.db, "SELECT sum(times) FROM records"), c.readings);
        EXPECT_EQ(QueryInt(h.db, "SELECT count(*) FROM records"), c.rows);
        EXPECT_EQ(QueryInt(h.db, "SELECT sum(new_count) FROM downloads"), c.readings);
        ExpectSound(h.db);
    }
}

// The history and the in-memory merger count the same downloads alike, and
// the history stays sound: downloads of a few crowded minutes in either
// units, with repeats, from a fixed pseudo-random sequence.
TEST(HistoryIdentity, AgreesWithTheMerger)
{
    Open h;
    ReadingMerger m;
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    static const int values[] = {59, 60, 61, 100, 101, 117, 600};
    for (int k = 0; k < 60; ++k) {
        bool mmol = next(2);
        HistForm f = mmol ? (next(2) ? MmolEu : MmolUs12) : (next(2) ? MgUs : MgEu24);
        std::vector<std::string> lines;
        std::vector<Reading> rs;
        for (int n = int(next(6)); n > 0; --n) {
            int v = values[next(7)];
            char shown[16];
            if (mmol)
                snprintf(shown, sizeof shown, "MM%4.1f ", MmolTenths(v) / 10.0);
            else
                snprintf(shown, sizeof shown, "  %3d ", v);
            std::string line = L(f, 20 + int(next(2)), 7, 0, shown);
            lines.push_back(line);
            Reading r;
            std::string why;
            ASSERT_TRUE(
                ReadingFromLine(line, f == MgUs || f == MmolUs12 ? OrderMDY : OrderDMY, &r, &why));
            rs.push_back(r);
        }
        int64_t before = m.Size();
        m.Add(rs, std::vector<int64_t>(rs.size(), 0));
        HistAdded a = AddDownload(h.db, FormDownload(f, lines));
        ASSERT_TRUE(a.result.ok()) << a.result.message;
        EXPECT_EQ(a.fresh, m.Size() - before) << "download " << k + 1;
        EXPECT_EQ(QueryInt(h.db, "SELECT sum(times) FROM records"), m.Size())
            << "download " << k + 1;
    }
    EXPECT_GT(m.Size(), 10);
    ExpectSound(h.db);
}

// A reading first held in mmol/L keeps its record when a download in
// mg/dL tells its value: what upload sent of it stays sent.
TEST(HistoryIdentity, RevealedReadingKeepsItsRecordAndMarks)
{
    Open h;
    ASSERT_TRUE(AddDownload(h.db, FormDownload(MmolEu, {L(MmolEu, 29, 7, 0, "MM 3.3 "),
                                                        L(MmolEu, 29, 8, 0, "MM 5.6 "),
                                                        L(MmolEu, 29, 8, 0, "MM 5.6 ")}))
                    .result.ok());
    int64_t low = QueryInt(h.db, "SELECT id FROM records WHERE mmol_tenths = 33");
    int64_t two = QueryInt(h.db, "SELECT id FROM records WHERE mmol_tenths = 56");
    ASSERT_TRUE(
        MarkSent(h.db, "https://ns", {{low, 0, true}, {two, 0, true}, {two, 1, true}}).ok());

    // 59 is the 3.3 reading; 101 is one of the two 5.6 readings
    HistAdded a = AddDownload(
        h.db, FormDownload(MgUs, {L(MgUs, 29, 7, 0, "   59 "), L(MgUs, 29, 8, 0, "  101 ")}));
    ASSERT_TRUE(a.result.ok()) << a.result.message;
    EXPECT_EQ(a.fresh, 0);
    EXPECT_EQ(QueryRows(h.db, "SELECT id || ' ' || ifnull(mgdl, '-') || ' x' || times || ' '"
                              " || first_download FROM records ORDER BY id"),
              std::to_string(low) + " 59 x1 1\n" + std::to_string(two) + " - x1 1\n" +
                  std::to_string(two + 1) + " 101 x1 1\n");
    // the second copy of the pair went with the reading it now is
    EXPECT_EQ(QueryRows(h.db, "SELECT record_id || '/' || copy FROM sent ORDER BY 1"),
              std::to_string(low) + "/0\n" + std::to_string(two) + "/0\n" +
                  std::to_string(two + 1) + "/0\n");
    // and 100 for the other: it keeps its record too
    a = AddDownload(h.db, FormDownload(MgUs, {L(MgUs, 29, 8, 0, "  100 ")}));
    ASSERT_TRUE(a.result.ok()) << a.result.message;
    EXPECT_EQ(a.fresh, 0);
    EXPECT_EQ(QueryRows(h.db, "SELECT id || ' ' || ifnull(mgdl, '-') FROM records ORDER BY id"),
              std::to_string(low) + " 59\n" + std::to_string(two) + " 100\n" +
                  std::to_string(two + 1) + " 101\n");
    EXPECT_EQ(QueryInt(h.db, "SELECT count(*) FROM sent"), 3);
    ExpectSound(h.db);
}

// The true time: the meter's time plus the offset of the first download
// holding the reading whose clock was read.
TEST(HistoryTrueTime, TheFirstKnownOffset)
{
    Open h;
    auto add = [&](std::vector<std::string> lines, bool clock, int64_t offset) {
        HistDownload d = FormDownload(MgUs, lines);
        d.hasClock = clock;
        d.meterClock = "F \"FRI\",\"03/29/96\",\"12:00:00 PM\"";
        d.clockOffset = offset;
        HistAdded a = AddDownload(h.db, d);
        EXPECT_TRUE(a.result.ok()) << a.result.message;
    };
    std::string a = L(MgUs, 20, 7, 30, "  101 "), b = L(MgUs, 21, 7, 30, "  102 "),
                c = L(MgUs, 22, 7, 30, "  103 "), e = L(MgUs, 23, 7, 30, "  104 ");
    add({a}, false, 0);               // a file: no clock
    add({b, a}, true, 3 * 3600 + 12); // a's offset is this first known one
    // the clock set right between: what came before keeps its offset
    add({c, b, a}, true, 1); // a clock read a second late is right
    add({e, c}, true, -90);
    EXPECT_EQ(QueryRows(h.db, "SELECT mgdl || ' ' || ifnull(true_offset, '-') || ' '"
                              " || datetime(true_time, 'unixepoch') FROM records ORDER BY mgdl"),
              "101 10800 1996-03-20 10:30:00\n"
              "102 10800 1996-03-21 10:30:00\n"
              "103 0 1996-03-22 07:30:00\n"
              "104 -120 1996-03-23 07:28:00\n");
    // a reading no download with a clock held keeps the meter's time
    add({L(MgUs, 24, 7, 30, "  105 ")}, false, 0);
    EXPECT_EQ(QueryRows(h.db,
                        "SELECT ifnull(true_offset, 'none') || ' ' || (true_time = meter_time)"
                        " FROM records WHERE mgdl = 105"),
              "none 1\n");
}

} // namespace
