// Asking for a skip point.
#include "graph/graphtest.h"
#include "select/skip.h"
#include "base/settings.h"
#include "support/testcon.h"
#include <gtest/gtest.h>

namespace {

// Asks for a skip point, the first characters of a date and a time, and checks which loaded record
// is offered as the match. SetUp loads five records, two of which the search must pass over. Ask
// runs the prompt with the queued keys and leaves its answers in date and time, which the tests
// read afterwards. SetSkip and SkipMatch are also tried directly, without the prompt.
class Skip : public ::testing::Test {
  protected:
    void SetUp() override
    {
        TestStart();
        NoChoices();
        LoadDump({
            Rec(" 1/05/96", " 8:30:00 AM", " HIGH "),
            Rec(" 1/05/96", " 8:31:00 AM", "I  12 ", 1), // insulin: the walk never meets it
            Rec(" 1/05/96", " 8:32:00 AM", "  12? "),    // meter error: likewise
            Rec(" 1/05/96", " 8:35:00 AM", "  120 "),
            Rec("10/05/96", "18:00:00 AM", "C 115 "),
        });
    }
    void TearDown() override { TestStop(); }
    // Clears the answers first, so that text from an earlier call can't satisfy a check. The
    // prompt gives 1 for a chosen point and 0 when the user gives up; -1 would mean that it never
    // returned.
    int Ask(const char* keys, const char* word = "AFTER")
    {
        date[0] = time[0] = '\0';
        int r = -1;
        RunKeys([&] { r = GetSkipPoint(word, date, time); }, keys);
        return r;
    }
    void WatchRow(int r, const char* text) { CatchRow(&captured, r, text); }
    // Sized for a full record field and its terminator: 8 characters as in " 1/05/96" and 11 as in
    // " 8:35:00 AM".
    char date[9], time[12];
    std::string captured;
};

TEST_F(Skip, MatchesTheFirstReadingTheWalkCanMeet)
{
    TestKeys("1/05\r8:3\r");
    TestKeysWhenShown("This record has matching", " ");
    WatchRow(13, "This record has matching");
    EXPECT_EQ(Ask(""), 1);
    // The typed 1/05 gains a leading blank, because records pad a one-digit month that way and the
    // comparison goes character by character.
    EXPECT_STREQ(date, " 1/05");
    EXPECT_STREQ(time, " 8:3");
    // This is the 8:35 reading. The records at 8:30, 8:31 and 8:32 begin with the same characters,
    // so the check tells which one is offered.
    std::string line = DumpBuffer.Lines[4];
    EXPECT_EQ(captured, std::string((80 - line.size()) / 2, ' ') + line);
}

TEST_F(Skip, Answers)
{
    struct Case {
        // Keys for the two entries; those that answer a message stand in answer and are held until
        // gate shows. In the "2" case a blank leaves "No record", 1 and 1 are the new entries, and
        // the last blank accepts the match.
        const char* keys;
        const char* gate; // a message to answer, or nullptr
        const char* answer;
        int result;
        const char* date;
    } cases[] = {
        // a one-character answer stays as typed and matches 10/05
        {"1\r1\r", "This record has matching date and time (\"1\",\"1\"):", " ", 1, "1"},
        {"01/05\r8:3\r", "No record has a date and time of \"01/05\",\" 8:3\".", "\x1b", 0, ""},
        // ESC at the match asks again; ESC at the date gives up
        {"1/05\r8:\r", "(\" 1/05\",\" 8:\")", "\x1b\x1b", 0, ""},
        // any key at "No record" asks again
        {"2\r2\r", "No record has", " 1\r1\r ", 1, "1"},
        {"\x1b", nullptr, "", 0, ""},
        {"1\r\r", nullptr, "", 0, ""}, // an empty time gives up
        {"1\r\x1b", nullptr, "", 0, ""},
    };
    for (const Case& c : cases) {
        TestKeys(c.keys);
        if (c.gate)
            TestKeysWhenShown(c.gate, c.answer);
        EXPECT_EQ(Ask(""), c.result) << c.keys;
        TestStart(); // a fresh script for the next case
        // After giving up, the contents of date are not specified here, so they are not compared.
        if (c.result) {
            EXPECT_STREQ(date, c.date) << c.keys;
        }
    }
}

TEST_F(Skip, Screen)
{
    // The date is answered and ESC is given at the time question, so the time prompt is the one
    // caught.
    TestKeys("1\r");
    TestKeysWhenShown("time UNTIL", "\x1b");
    WatchRow(10, "time UNTIL");
    Ask("", "UNTIL");
    EXPECT_EQ(captured, "         Enter some starting characters of the time UNTIL which");
    EXPECT_EQ(TestRowTrim(11), "         records are to be skipped; enter at least 1 character.");
}

// Both texts must be prefixes of the record's fields. An empty text fits anything, "01/05" fails
// against the blank-padded month, and " 8:36" fails at its last character.
TEST_F(Skip, MatchTexts)
{
    struct Case {
        const char* date;
        const char* time;
        bool match;
    } cases[] = {
        {" 1/05", " 8:3", true}, {" 1/05/96", " 8:35:00 AM", true},
        {"01/05", "", false},    {"", " 8:36", false},
        {"", "", true},
    };
    for (const Case& c : cases) {
        SkipPoint p{};
        SetSkip(p, c.date, c.time);
        EXPECT_EQ(SkipMatch(p, " 1/05/96", " 8:35:00 AM"), c.match) << c.date << "|" << c.time;
    }
}

} // namespace
