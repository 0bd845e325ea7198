/*
 * Checks that the same reading downloaded several times, in mg/dL or mmol/L and in different date
 * and time forms, is counted once. Readings are made by printing a dump line in one of four forms
 * and parsing it with ReadingFromLine, so the tests cover the parser along with the merger. They
 * then go to a ReadingMerger download by download; its state builds up, so the order of the calls
 * decides what is fresh, already held or revealed. The last test drives MergeGroup directly, on
 * the counts of a single group.
 */
#include "reading/identity.h"

#include "dump/fields.h"

#include <gtest/gtest.h>

namespace {

// How a meter prints a line: date order, 12 or 24 hours, the day's language.
enum Form { UsAmPm, EuDay24, Us24, Eu12 };

// A reading on 1996-03-30 at 18:mi as a meter in form f prints it.
Reading R(Form f, const char* reading, const char* event = "06", int mi = 53,
          const char* serial = "OT20341157")
{
    // Both tables are indexed by Form, so their entries must stay in the order of the enum. The
    // day's spelling differs in each form to show that it plays no part in a reading's identity.
    static const char* const days[] = {"SAT", "SAM", "SAB", "SA."};
    static const char* const dates[] = {"03/30/96", "30/03/96", "03/30/96", "30/03/96"};
    char time[16];
    // Both branches name the same minute and fill the same 11 characters; the 24-hour form has
    // three spaces where the other has its AM or PM.
    if (f == UsAmPm || f == Eu12)
        snprintf(time, sizeof time, " 6:%02d:00 PM", mi);
    else
        snprintf(time, sizeof time, "18:%02d:00   ", mi);
    std::string line = std::string("\"") + days[f] + "\",\"" + dates[f] + "\",\"" + time + "\",\"" +
                       reading + "\", " + event + " 0000";
    Reading r;
    r.serial = serial;
    std::string why;
    // The order has to match the date text chosen above: 03/30/96 parsed as D.M.Y would ask for
    // month 30 and be refused.
    EXPECT_TRUE(ReadingFromLine(line, f == UsAmPm || f == Us24 ? OrderMDY : OrderDMY, &r, &why))
        << line << ": " << why;
    return r;
}

std::vector<Reading> Times(int n, const Reading& r) { return std::vector<Reading>(size_t(n), r); }

std::vector<Reading> Join(std::vector<Reading> a, const std::vector<Reading>& b)
{
    // The first list was taken by value, so the caller's list stays as it was.
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Downloads taken one after another: the readings each adds and what is
// held at the end.
TEST(ReadingMerger, CountsEachReadingOnce)
{
    struct Case {
        const char* what;
        std::vector<std::vector<Reading>> downloads;
        // Expected number of MergeFresh fates for each download, in step with downloads. A reading
        // that is held or reveals another counts 0 here.
        std::vector<int> fresh;
        // Readings held at the end. It equals the sum of fresh, because a revealing reading takes
        // the place of one already held: 3.3, then 59, then 60 gives 1 + 0 + 1 = 2.
        int64_t size;
    } cases[] = {
        {"mg/dL 12 h M.D.Y, then mmol/L 24 h D.M.Y",
         {{R(UsAmPm, "  117 ")}, {R(EuDay24, "MM 6.5 ")}},
         {1, 0},
         1},
        {"mmol/L first, then mg/dL reveals it",
         {{R(EuDay24, "MM 6.5 ")}, {R(UsAmPm, "  117 ")}},
         {1, 0},
         1},
        {"every form pair, mg/dL",
         {{R(UsAmPm, "  117 ")}, {R(EuDay24, "  117 ")}, {R(Us24, "  117 ")}, {R(Eu12, "  117 ")}},
         {1, 0, 0, 0},
         1},
        {"every form pair, mmol/L",
         {{R(Eu12, "MM 6.5 ")},
          {R(Us24, "MM 6.5 ")},
          {R(UsAmPm, "MM 6.5 ")},
          {R(EuDay24, "MM 6.5 ")}},
         {1, 0, 0, 0},
         1},
        {"59 and 60 both show 3.3: two readings, one revealed",
         {{R(EuDay24, "MM 3.3 ")}, {R(UsAmPm, "   59 ")}, {R(UsAmPm, "   60 ")}},
         {1, 0, 1},
         2},
        {"62 shows 3.4", {{R(UsAmPm, "   62 ")}, {R(EuDay24, "MM 3.4 ")}}, {1, 0}, 1},
        {"63 shows 3.5", {{R(UsAmPm, "   63 ")}, {R(EuDay24, "MM 3.5 ")}}, {1, 0}, 1},
        {"62 is not 3.5", {{R(UsAmPm, "   62 ")}, {R(EuDay24, "MM 3.5 ")}}, {1, 1}, 2},
        {"63 is not 3.4", {{R(UsAmPm, "   63 ")}, {R(EuDay24, "MM 3.4 ")}}, {1, 1}, 2},
        {"99 shows 5.5", {{R(UsAmPm, "   99 ")}, {R(EuDay24, "MM 5.5 ")}}, {1, 0}, 1},
        {"100 shows 5.6", {{R(UsAmPm, "  100 ")}, {R(EuDay24, "MM 5.6 ")}}, {1, 0}, 1},
        {"99 is not 5.6", {{R(UsAmPm, "   99 ")}, {R(EuDay24, "MM 5.6 ")}}, {1, 1}, 2},
        {"600 shows 33.3", {{R(UsAmPm, "  600 ")}, {R(EuDay24, "MM33.3 ")}}, {1, 0}, 1},
        {"a repeat is kept as often as one download held it most",
         {Times(2, R(UsAmPm, "  117 ")),
          {R(EuDay24, "  117 ")},
          Times(3, R(Us24, "  117 ")),
          Times(2, R(EuDay24, "MM 6.5 "))},
         {2, 0, 1, 0},
         3},
        {"mmol/L twice, then 59 and 60 reveal both, then 59 twice adds one",
         {Times(2, R(EuDay24, "MM 3.3 ")),
          {R(UsAmPm, "   59 ")},
          {R(UsAmPm, "   60 ")},
          Times(2, R(UsAmPm, "   59 "))},
         {2, 0, 0, 1},
         3},
        {"one mmol/L reading, then mg/dL twice: one revealed, one new",
         {{R(EuDay24, "MM 6.5 ")}, Times(2, R(UsAmPm, "  117 "))},
         {1, 1},
         2},
        {"one mg/dL, then three in mmol/L: two more, their mg/dL unknown",
         {{R(UsAmPm, "  117 ")}, Times(3, R(EuDay24, "MM 6.5 ")), {R(UsAmPm, "  117 ")}},
         {1, 2, 0},
         3},
        {"one download in both units counts the group",
         {Join({R(UsAmPm, "  117 ")}, {R(EuDay24, "MM 6.5 ")}), {R(UsAmPm, "  117 ")}},
         {2, 0},
         2},
        {"another minute, event or meter is another reading",
         {{R(UsAmPm, "  117 ")},
          {R(UsAmPm, "  117 ", "06", 54)},
          {R(UsAmPm, "  117 ", "00")},
          {R(UsAmPm, "  117 ", "06", 53, "OT99999999")}},
         {1, 1, 1, 1},
         4},
        {"meter errors with and without a number, in both units",
         {{R(UsAmPm, "  ??? ", "00"), R(UsAmPm, "  143?", "03")},
          {R(EuDay24, "MM ???", "00"), R(EuDay24, "   7.9?", "03")}},
         {2, 0},
         2},
        {"HIGH and strip HIGH in every form",
         {{R(UsAmPm, " HIGH "), R(UsAmPm, "! HIGH")}, {R(EuDay24, " HIGH "), R(Eu12, "! HIGH")}},
         {2, 0},
         2},
        {"insulin by type and amount, bolus, carbohydrate",
         {{R(UsAmPm, "I  12 ", "03"), R(UsAmPm, "I  2.5 ", "01"), R(UsAmPm, "I 045 ", "04")},
          {R(EuDay24, "I  12 ", "03"), R(EuDay24, "I  12 ", "04"), R(EuDay24, "I  14 ", "03"),
           R(EuDay24, "I  2.5 ", "01"), R(Eu12, "I 045 ", "04")}},
         {3, 2},
         5},
        {"check readings keep their kind apart from glucose",
         {{R(UsAmPm, "C 108 "), R(UsAmPm, "! 108 "), R(UsAmPm, "  108 ")},
          {R(EuDay24, "C  6.0 "), R(EuDay24, "!  6.0 "), R(EuDay24, "MM 6.0 ")}},
         {3, 0},
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReadingMerger m;
        ASSERT_EQ(c.downloads.size(), c.fresh.size());
        // Runs on across the downloads of a case, so no two readings share a reference.
        int64_t ref = 0;
        for (size_t i = 0; i < c.downloads.size(); ++i) {
            std::vector<int64_t> refs;
            for (size_t j = 0; j < c.downloads[i].size(); ++j)
                refs.push_back(++ref);
            // The references go in parallel to the readings, one for each.
            std::vector<MergeFate> fates = m.Add(c.downloads[i], refs);
            int fresh = 0;
            for (const MergeFate& f : fates)
                fresh += f.what == MergeFresh;
            EXPECT_EQ(fresh, c.fresh[i]) << "download " << i + 1;
        }
        EXPECT_EQ(m.Size(), c.size);
    }
}

// Which readings a merger names new, and which mmol/L reading a mg/dL one
// stands for.
TEST(ReadingMerger, TellsWhichReadingIsRevealed)
{
    ReadingMerger m;
    // 3.3 twice makes one group holding two readings whose mg/dL value is still unknown; 6.5 makes
    // another group.
    std::vector<MergeFate> f =
        m.Add({R(EuDay24, "MM 3.3 "), R(EuDay24, "MM 3.3 "), R(EuDay24, "MM 6.5 ")}, {11, 12, 13});
    ASSERT_EQ(f.size(), 3u);
    for (const MergeFate& x : f)
        EXPECT_EQ(x.what, MergeFresh);
    // 59 and 60 both show 3.3, so three mg/dL readings compete for the two held under 11 and 12.
    // The 60 stands before the 59s on purpose: the outcome must follow the values and not the
    // order of the list.
    f = m.Add({R(UsAmPm, "  117 "), R(UsAmPm, "   60 "), R(UsAmPm, "   59 "), R(UsAmPm, "   59 "),
               R(UsAmPm, "   61 ")},
              {21, 22, 23, 24, 25});
    ASSERT_EQ(f.size(), 5u);
    EXPECT_EQ(f[0].what, MergeReveals);
    // 117 / 18 is 6.5, so this reading stands for the one given as 13. The fates come back in the
    // order of the input, whatever order the values were matched in.
    EXPECT_EQ(f[0].replaces, 13);
    // 59 first (the lower value), then 60, the group's two mmol/L readings
    EXPECT_EQ(f[2].what, MergeReveals);
    EXPECT_EQ(f[2].replaces, 11);
    EXPECT_EQ(f[3].what, MergeReveals);
    EXPECT_EQ(f[3].replaces, 12);
    // Both 3.3 readings went to the two 59s, which leaves none for the 60 to reveal.
    EXPECT_EQ(f[1].what, MergeFresh);
    EXPECT_EQ(f[4].what, MergeFresh); // 61 shows 3.4: a group of its own
    // Three from the first download plus the fresh 60 and 61; the three revealing readings add
    // nothing.
    EXPECT_EQ(m.Size(), 5);
    // the same again adds nothing
    f = m.Add({R(UsAmPm, "  117 "), R(UsAmPm, "   60 ")}, {31, 32});
    // The 60 that came in as fresh is now known by its mg/dL value, so its repeat is recognised.
    EXPECT_EQ(f[0].what, MergeHeld);
    EXPECT_EQ(f[1].what, MergeHeld);
}

// The group counts, as the history keeps them.
TEST(MergeGroup, RevealsBeforeAdding)
{
    HeldGroup h;
    // The braces hold the group's mg/dL readings as value and count, then the group's total in
    // this download, mg/dL readings included. With none listed, all 3 are known in mmol/L alone.
    GroupChange c = MergeGroup(&h, {{}, 3}); // three in mmol/L
    EXPECT_EQ(c.freshMmolOnly, 3);
    EXPECT_EQ(h.Size(), 3);
    // The total is again 3, so nothing is new, but the three values can now be given to the three
    // held readings. The two entries for 59 are gathered into one gain, and the gains come sorted
    // by value although 60 was listed first.
    c = MergeGroup(&h, {{{60, 1}, {59, 1}, {59, 1}}, 3});
    ASSERT_EQ(c.gains.size(), 2u);
    EXPECT_EQ(c.gains[0].mgdl, 59);
    EXPECT_EQ(c.gains[0].revealed, 2);
    EXPECT_EQ(c.gains[0].fresh, 0);
    EXPECT_EQ(c.gains[1].mgdl, 60);
    EXPECT_EQ(c.gains[1].revealed, 1);
    EXPECT_EQ(c.Fresh(), 0);
    EXPECT_EQ(h.mmolOnly, 0);
    // One 60 is held and two arrive. No mmol/L reading is left to reveal, so the second 60 is
    // fresh and the group grows from 3 to 4.
    c = MergeGroup(&h, {{{60, 1}, {60, 1}}, 2});
    EXPECT_EQ(c.Fresh(), 1);
    EXPECT_EQ(h.Size(), 4);
    // Five in mmol/L against four held: the four could all be the same readings, so one is added,
    // its mg/dL value unknown.
    c = MergeGroup(&h, {{}, 5});
    EXPECT_EQ(c.freshMmolOnly, 1);
    EXPECT_EQ(h.Size(), 5);
}

} // namespace
