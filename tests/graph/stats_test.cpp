// Statistics texts and the deviation.
#include "graph/stats.h"
#include "base/settings.h"
#include "support/testcon.h"
#include <gtest/gtest.h>

namespace {

TEST(Stats, LinesAndDeviation)
{
    TestStart();
    ResetStats();
    for (double v : {100.0, 120.0, 140.0})
        AddStat(0, v);
    // The deviation divides by the count, not by the count less one: the squares 400 + 0 + 400
    // over 3 give 266.67, whose root is 16.33.
    EXPECT_EQ(StatsLine(0), "          Regular                  3  120.0    16.33  100.0  140.0");
    EXPECT_EQ(StatsLine(1), "");
    AddStat(1, 5.6);
    EXPECT_EQ(StatsLine(1), "          Check Solution (C)       1    5.6     0.00    5.6    5.6");

    // Equal values whose squares round below the square of the mean.
    ResetStats();
    for (int i = 0; i < 3; i++)
        AddStat(0, 0.1);
    // A tiny negative variance would make the square root NaN, which equals nothing, so this also
    // checks that case.
    EXPECT_EQ(StdDev(CatStats[0]), 0.0);

    struct {
        int meter;
        const char* head;
    } cases[] = {
        {0, "                              Number   Mean  Std Dev    Min    Max"},
        {1, "One Touch 2                   Number   Mean  Std Dev    Min    Max"},
        {2, "Profile                       Number   Mean  Std Dev    Min    Max"},
    };
    for (auto& c : cases) {
        Settings.meter = static_cast<int16_t>(c.meter);
        EXPECT_EQ(StatsHeader(), c.head);
        // 66 is also the width of a filled line, which keeps the numbers right-aligned under their
        // headings.
        EXPECT_EQ(StatsHeader().size(), 66u);
    }
    TestStop();
}

} // namespace
