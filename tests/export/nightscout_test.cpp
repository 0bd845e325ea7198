#include "export/nightscout.h"

#include <gtest/gtest.h>

// A BG Check carries the value in the units the meter showed it in, unless
// a download in mg/dL made the mg/dL exact; the time is the entry's own.
TEST(NsBgCheck, UnitsAsShown)
{
    ExportTime t;
    t.local = {1996, 3, 30, 8, 25, 1};
    t.offset = -5 * 3600;
    t.utc = WallSeconds(t.local) - t.offset;
    struct Case {
        bool profile, mmol, known;
        double value, mgdl;
        const char* want;
    } cases[] = {
        {false, false, true, 134, 134,
         "{\"eventType\":\"BG Check\",\"created_at\":\"1996-03-30T08:25:01-05:00\","
         "\"glucose\":\"134\",\"glucoseType\":\"Finger\",\"units\":\"mg/dl\","
         "\"enteredBy\":\"glytab-export One Touch 2 OT1\"}"},
        {true, true, false, 7.4, 133,
         "{\"eventType\":\"BG Check\",\"created_at\":\"1996-03-30T08:25:01-05:00\","
         "\"glucose\":\"7.4\",\"glucoseType\":\"Finger\",\"units\":\"mmol\","
         "\"enteredBy\":\"glytab-export Profile OT1\"}"},
        {true, true, true, 7.4, 134,
         "{\"eventType\":\"BG Check\",\"created_at\":\"1996-03-30T08:25:01-05:00\","
         "\"glucose\":\"134\",\"glucoseType\":\"Finger\",\"units\":\"mg/dl\","
         "\"enteredBy\":\"glytab-export Profile OT1\"}"},
    };
    for (const Case& c : cases) {
        Reading r;
        r.serial = "OT1";
        r.profile = c.profile;
        r.hasValue = true;
        r.mmol = c.mmol;
        r.mgdlKnown = c.known;
        r.value = c.value;
        r.mgdl = c.mgdl;
        EXPECT_EQ(NsBgCheckJson(r, t), c.want);
    }
}
