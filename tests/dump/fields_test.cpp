// The meter's clock reply read into a date and a time.
#include <gtest/gtest.h>

#include <vector>

#include "dump/fields.h"

// The leading letter may be missing, as in the second row. "30/03/96" reads as D/M/Y but is
// refused as M/D/Y, since 30 can't be a month. Year 96 becomes 1996 and 14 becomes 2014; " 8:05:00
// PM" becomes hour 20.
TEST(ReadClockFields, Replies)
{
    struct Case {
        const char* reply;
        int order;
        bool ok;
        int y, mo, d, h, mi, s;
    } cases[] = {
        {"F \"SAT\",\"03/30/96\",\"08:25:07   \"", OrderMDY, true, 1996, 3, 30, 8, 25, 7},
        {" \"SAT\",\"30/03/96\",\"08:25:07   \"", OrderDMY, true, 1996, 3, 30, 8, 25, 7},
        {"F \"THU\",\"12/25/14\",\" 8:05:00 PM\"", OrderMDY, true, 2014, 12, 25, 20, 5, 0},
        {"F \"SAT\",\"30/03/96\",\"08:25:07   \"", OrderMDY, false, 0, 0, 0, 0, 0, 0},
        {"F \"SAT\",\"03/30/96\"", OrderMDY, false, 0, 0, 0, 0, 0, 0},
        {"F ?", OrderMDY, false, 0, 0, 0, 0, 0, 0},
        {"F \"SAT\",\"03/30/96\",\"08:25:07   \"", OrderNone, false, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
        bool ok = ReadClockFields(c.reply, c.order, &y, &mo, &d, &h, &mi, &s);
        EXPECT_EQ(ok, c.ok) << c.reply;
        // Compared only on success, so the zeros in the refused rows are fillers, not a promise
        // about the outputs.
        if (ok && c.ok) {
            EXPECT_EQ((std::vector<int>{y, mo, d, h, mi, s}),
                      (std::vector<int>{c.y, c.mo, c.d, c.h, c.mi, c.s}))
                << c.reply;
        }
    }
}
