// The range test and the range menu.
#include "graph/graphtest.h"
#include "select/range.h"
#include "shell/cfkeys.h"
#include "base/settings.h"
#include "support/testcon.h"
#include <gtest/gtest.h>

namespace {

// Checks the test of a time against the range in use, and the menu that defines, chooses, stops
// and deletes ranges. Ranges live in Settings.Ranges, counted from 0, while CurRange counts from 1
// and uses 0 for none, so range 1 is slot 0. Choosing a range also changes the graph title, and
// stopping brings back the configured one. Tests queue the keys, run the menu until x leaves it,
// and look at these globals and the screen.
class Ranges : public ::testing::Test {
  protected:
    void SetUp() override
    {
        TestStart();
        CurRange = 0;
    }
    void TearDown() override { TestStop(); }
    void Run(const char* keys) { RunKeys(RangeMenu, keys); }
    void WatchRow(int r, const char* text) { CatchRow(&captured, r, text); }
    std::string captured;
};

// The start belongs to the range and the end does not: 420-630 takes 420 and 629 but not 630. When
// the end is below the start the range wraps past midnight, so 1320-360 takes 1395 and 30 but not
// 720.
TEST_F(Ranges, InRange)
{
    struct Case {
        int start, end, t;
        bool in;
    } cases[] = {
        {1320, 360, 1320, true},  {1320, 360, 1395, true}, {1320, 360, 30, true},
        {1320, 360, 359, true},   {1320, 360, 360, false}, {1320, 360, 720, false},
        {1320, 360, 1319, false}, {420, 630, 420, true},   {420, 630, 629, true},
        {420, 630, 630, false},   {420, 630, 419, false},  {0, 1440, 1439, true},
        {0, 1440, 0, true},
    };
    for (const Case& c : cases) {
        // A non-null text marks the slot as taken. It points at a literal, so the pointer must be
        // reset before the fixture is torn down.
        Settings.Ranges[0].text = const_cast<char*>("r");
        Settings.Ranges[0].start = static_cast<int16_t>(c.start);
        Settings.Ranges[0].end = static_cast<int16_t>(c.end);
        CurRange = 1;
        // Must come after the slot and CurRange are set and before InRange, which is to judge by
        // the range just chosen.
        TakeRange();
        EXPECT_EQ(InRange(c.t), c.in) << c.start << "-" << c.end << " " << c.t;
    }
    Settings.Ranges[0].text = nullptr;
}

TEST_F(Ranges, DefineUseStopDelete)
{
    strcpy(Settings.GraphTitle, "Before");
    // The \x15 empties the title entry before typing; the second range gets an empty title that
    // way, and being the last defined it stays in use.
    Run("n10pm-6am\r\x15Nights\r"
        "n7-9\r\x15\r"
        "x");
    EXPECT_EQ(CurRange, 2);
    EXPECT_STREQ(Settings.GraphTitle, "");
    const char* rows[] = {
        "     Use one of these ranges by typing its number:",
        "       1.  10pm-6am (22:00-6:00)",
        "           \"Nights\"",
        "     > 2.  7-9 (7:00-9:00)",
        "           \"\"",
        "     D - Delete range",
        "     N - define New range",
        "     S - Stop using range 2.",
        "     X - eXit",
    };
    // A range with a title takes two rows, so the two ranges fill rows 4 to 7 below the heading on
    // row 3 and the commands start on row 8.
    for (int r = 0; r < 9; r++)
        EXPECT_EQ(TestRowTrim(3 + r), rows[r]);

    Run("1x");
    EXPECT_EQ(CurRange, 1);
    EXPECT_STREQ(Settings.GraphTitle, "Nights");
    EXPECT_EQ(Settings.Ranges[0].start, 1320);
    EXPECT_EQ(Settings.Ranges[0].end, 360);

    // deleting the range in use: none in use, the title stays
    Run("d1\r"
        "x");
    EXPECT_EQ(CurRange, 0);
    EXPECT_STREQ(Settings.GraphTitle, "Nights");
    EXPECT_EQ(Settings.Ranges[0].text, nullptr);
    // S with no range in use, free or wrong numbers ring; only the first
    // character of the answer counts
    Run("s"
        "d1\r"
        "d7\r"
        "d0\r"
        "1"
        "d\x1b"
        "x");
    // The five rings are s, d1, d7, d0 and the lone 1. Leaving the delete question with ESC is
    // silent.
    EXPECT_EQ(TestBells(), 5);
    // the answer has room for one character: the '1' rings in the editor
    Run("d21\r"
        "x");
    // Range 2 is gone because the entry kept the 2 and refused the 1.
    EXPECT_EQ(Settings.Ranges[1].text, nullptr);
    EXPECT_EQ(TestBells(), 6);
    Run("d"
        "x"); // nothing to delete
    // With both slots free D rings at once and asks nothing, so the x that follows leaves the
    // menu.
    EXPECT_EQ(TestBells(), 7);
}

TEST_F(Ranges, StopGivesTheConfiguredTitle)
{
    // The configured title differs from any range title here, so the last check can tell it from a
    // title that was merely left standing.
    ASSERT_EQ(CfGraphTitle("gttl=Cf", "Cf"), 1);
    ASSERT_EQ(CfRange("range=6-8", "6-8"), 1); // no comma: no title
    Run("1x");
    EXPECT_EQ(TestRowTrim(5), "     D - Delete range"); // no title line
    // A range without a title blanks the graph title instead of keeping the old one.
    EXPECT_STREQ(Settings.GraphTitle, "");
    Run("sx");
    EXPECT_EQ(CurRange, 0);
    EXPECT_STREQ(Settings.GraphTitle, "Cf");
}

TEST_F(Ranges, BadRangeMessages)
{
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        // (with a blank for the '/', the time parser reads "00 1" as three
        // minute digits: blanks among digits are skipped)
        {"7:00/10:00", "The times aren't separated by a minus sign."},
        {"7-10 x", "The time range ends with unrecognized characters."},
        {"7-25", "The ending hour has a bad hour value."},
        {"6:00-6:00", "The ending time can't equal the starting time."},
    };
    for (const Case& c : cases) {
        TestKeys("n");
        TestKeys(c.text);
        TestKeys("\r");
        TestKeysWhenShown(c.message, " ");
        // The message is gone again when Run returns, so its row is caught while it shows.
        WatchRow(13, c.message);
        Run("x");
        // Columns count from 1. The minus sign message has 43 characters: (80 - 43) / 2 + 1 = 19,
        // which leaves 18 blanks in front.
        int col = (80 - static_cast<int>(strlen(c.message))) / 2 + 1;
        EXPECT_EQ(captured, std::string(col - 1, ' ') + c.message);
        // A refused text must leave the slot free.
        EXPECT_EQ(Settings.Ranges[0].text, nullptr);
    }
}

TEST_F(Ranges, NoFreeSlot)
{
    for (int k = 0; k < NumRanges; k++)
        ASSERT_EQ(CfRange("range=1-2", "1-2"), 1);
    TestKeys("n");
    TestKeysWhenShown("No ranges available; delete one first", "\x1b");
    WatchRow(12, "No ranges");
    Run("x");
    // The text has 37 characters, so centring puts (80 - 37) / 2 = 21 blanks in front.
    EXPECT_EQ(captured, std::string(21, ' ') + "No ranges available; delete one first");
}

} // namespace
