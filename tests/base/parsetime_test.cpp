// ParseTime: minutes since midnight, the cursor after the time, the three
// error fragments.
#include "base/parsetime.h"
#include <cstring>
#include <gtest/gtest.h>

namespace {

// ParseTime skips blanks even between digits, so "1 2:05" is 12 * 60 + 5 = 725. Seconds are read
// but not counted, 0 pm equals 12 pm, and hour 24 is taken with its minutes, up to 1499. The
// cursor ends behind the time and the blanks after it.
TEST(ParseTime, Values)
{
    struct {
        const char* text;
        int minutes;
        const char* rest; // where the cursor stops
    } cases[] = {
        {"7", 420, ""},
        {"07:30", 450, ""},
        {"7:30:59", 450, ""},
        {"7 am", 420, ""},
        {"7:30 p.m.", 1170, ""},
        {"12am", 0, ""},
        {"12 PM", 720, ""},
        {"0 pm", 720, ""},
        {"24:00", 1440, ""},
        {"24:59", 1499, ""},
        {"1 2:05", 725, ""},
        {" 1 1 : 0 5 pm", 1385, ""},
        {"11:59PM", 1439, ""},
        {"7:00 - 10:30", 420, "- 10:30"},
        {"10pm-6am", 1320, "-6am"},
        {"7:30:5 9 x", 450, "x"},
        {" 8:05 \xcd", 485, "\xcd"},
        {"7a.M.x", 420, "x"},
    };
    for (auto& c : cases) {
        const char* cur = c.text;
        char msg[64] = "";
        EXPECT_EQ(ParseTime(&cur, msg), c.minutes) << c.text;
        EXPECT_STREQ(cur, c.rest) << c.text;
        EXPECT_STREQ(msg, "") << c.text;
    }
}

// A failure returns -1 and leaves the cursor at the start. Minutes need exactly two digits, and as
// blanks do not end a run of digits, "7:00 10:00" has the minutes 0010 and fails. With AM or PM an
// hour above 12 is refused.
TEST(ParseTime, Errors)
{
    struct {
        const char* text;
        const char* fragment;
    } cases[] = {
        {"", "has a bad hour value."},
        {"x", "has a bad hour value."},
        {"123", "has a bad hour value."},
        {"1 2 3", "has a bad hour value."},
        {"99999999999999999999", "has a bad hour value."},
        {"7:1234", "has a bad minute value."},
        {"7:0 0 0", "has a bad minute value."},
        {"25", "has a bad hour value."},
        {"13pm", "has a bad hour value."},
        {"13:00 am", "has a bad hour value."},
        {"7:5", "has a bad minute value."},
        {"7:60", "has a bad minute value."},
        {"7:", "has a bad minute value."},
        {"7:00 10:00", "has a bad minute value."},
        {"7 ax", "has a bad AM/PM indicator."},
        {"7p", "has a bad AM/PM indicator."},
        {"7 a. m", "has a bad AM/PM indicator."},
    };
    for (auto& c : cases) {
        const char* cur = c.text;
        // The text already in the buffer must survive: ParseTime appends its fragment, so the
        // caller writes the start of the sentence.
        char msg[64] = "The hour ";
        EXPECT_EQ(ParseTime(&cur, msg), -1) << c.text;
        EXPECT_EQ(cur, c.text) << c.text;
        EXPECT_EQ(std::string(msg), std::string("The hour ") + c.fragment) << c.text;
    }
    // Callers without a message buffer.
    const char* cur = "25";
    // A null buffer drops the message only; the result is still -1.
    EXPECT_EQ(ParseTime(&cur, nullptr), -1);
}

} // namespace
