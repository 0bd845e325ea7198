#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "history/pctime.h"

// The PC's time in ISO 8601 with its zone's offset, and the offset of a
// meter's clock from the PC's wall time.
TEST(ArchiveTime, PcTimeAndClockOffset)
{
    const struct {
        const char* tz;
        const char* want;
        int64_t offset; // from a meter at 12/25/26 16:04:09
    } cases[] = {
        {"UTC0", "2026-12-25T16:05:09+00:00", 60},
        {"CET-1CEST,M3.5.0,M10.5.0/3", "2026-12-25T17:05:09+01:00", 3660},
        {"<-0330>3:30", "2026-12-25T12:35:09-03:30", -12540},
        {"<+1245>-12:45", "2026-12-26T04:50:09+12:45", 45960},
    };
    const char* old = getenv("TZ");
    std::string keep = old ? old : "";
    struct tm t = {};
    t.tm_year = 126;
    t.tm_mon = 11;
    t.tm_mday = 25;
    t.tm_hour = 16;
    t.tm_min = 5;
    t.tm_sec = 9;
    time_t at = timegm(&t);
    for (const auto& c : cases) {
        setenv("TZ", c.tz, 1);
        tzset();
        EXPECT_EQ(PcTimeText(at), c.want) << c.tz;
        int64_t off = 0;
        EXPECT_TRUE(ClockOffset("F \"FRI\",\"12/25/26\",\"16:04:09   \"", 1, at, &off));
        EXPECT_EQ(off, c.offset) << c.tz;
    }
    int64_t off = 0;
    EXPECT_FALSE(ClockOffset("F \"FRI\",\"13/25/26\",\"16:04:09   \"", 1, at, &off));
    if (old)
        setenv("TZ", keep.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}
