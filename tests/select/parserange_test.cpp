// ParseRange: start and end of a range text, and its messages.
#include "select/parserange.h"
#include <gtest/gtest.h>
#include <string>

namespace {

// Feeds range texts to ParseRange and checks its result, the two times in minutes since midnight,
// and the message for a text it refuses. A range may run past midnight: 10pm-6am gives 22 * 60 =
// 1320 and 6 * 60 = 360. Since 24:00 is 1440 and not 0, 0:00-24:00 is a full day, while 12am-0:00
// has equal ends and is refused.
TEST(ParseRange, Ranges)
{
    struct {
        const char* text;
        int ok;
        int start, end;
        const char* msg;
    } cases[] = {
        {"7:00-10:30", 1, 420, 630, ""},
        {"7:00 - 10:30", 1, 420, 630, ""},
        {"10pm-6am", 1, 1320, 360, ""},
        {"0:00-24:00", 1, 0, 1440, ""},
        {"7-10 ", 1, 420, 600, ""},
        {"6:00-6:00", 0, 0, 0, "The ending time can't equal the starting time."},
        {"12am-0:00", 0, 0, 0, "The ending time can't equal the starting time."},
        // ParseTime reads "00 1" as three minute digits, so this is a bad
        // minute value, not a missing minus sign.
        {"7:00 10:00", 0, 0, 0, "The starting hour has a bad minute value."},
        {"7 10", 0, 0, 0, "The starting hour has a bad hour value."},
        {"7 am 10", 0, 0, 0, "The times aren't separated by a minus sign."},
        {"7:00", 0, 0, 0, "The times aren't separated by a minus sign."},
        {"7-10 x", 0, 0, 0, "The time range ends with unrecognized characters."},
        {"7-25", 0, 0, 0, "The ending hour has a bad hour value."},
        {"7-", 0, 0, 0, "The ending hour has a bad hour value."},
        {"x-7", 0, 0, 0, "The starting hour has a bad hour value."},
        {"7 ax-9", 0, 0, 0, "The starting hour has a bad AM/PM indicator."},
        {"7-9:1", 0, 0, 0, "The ending hour has a bad minute value."},
    };
    for (auto& c : cases) {
        char msg[RangeMsgSize] = "";
        // Starting at -1 shows up an output that was never written, as 0 is a valid time.
        int16_t start = -1, end = -1;
        EXPECT_EQ(ParseRange(c.text, msg, &start, &end), c.ok) << c.text;
        // The times are checked on success alone and the message on failure alone; nothing is
        // asserted about the other outputs.
        if (c.ok) {
            EXPECT_EQ(start, c.start) << c.text;
            EXPECT_EQ(end, c.end) << c.text;
        } else {
            EXPECT_STREQ(msg, c.msg) << c.text;
        }
    }
}

} // namespace
