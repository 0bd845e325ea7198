// The selection walk: the order of its tests and what it counts.
#include "graph/drawgraph.h"
#include "graph/graphtest.h"
#include "graph/stats.h"
#include "support/testcon.h"
#include "base/settings.h"
#include <gtest/gtest.h>

namespace {

// Readings 1-30 on 03/01 to 03/30, values 101-130; reading k has event
// k % 4 and is taken at k:00 o'clock (k - 24 past 23).
std::vector<std::string> Thirty()
{
    std::vector<std::string> v;
    for (int k = 1; k <= 30; k++) {
        char date[16], time[16], val[16];
        snprintf(date, sizeof date, "03/%02d/96", k);
        snprintf(time, sizeof time, "%02d:00:00   ", k % 24);
        snprintf(val, sizeof val, "  %3d ", 100 + k);
        v.push_back(Rec(date, time, val, k % 4));
    }
    return v;
}

// The record numbers (1-30) that were selected.
std::string Selected()
{
    std::string s;
    for (int i = 0; i < SelCount; i++)
        for (int k = 1; k < DumpBuffer.Count; k++)
            if (SelList[i] == DumpBuffer.Lines[k]) {
                if (!s.empty())
                    s += ' ';
                s += std::to_string(k);
            }
    return s;
}

class Walk : public ::testing::Test {
  protected:
    void SetUp() override
    {
        TestStart();
        NoChoices();
        LoadDump(Thirty());
    }
    void TearDown() override { TestStop(); }
};

TEST_F(Walk, SkipBounds)
{
    struct Case {
        const char* until; // date of the until record, or nullptr
        const char* after;
        const char* selected;
    } cases[] = {
        {"03/10", "03/20", "10 11 12 13 14 15 16 17 18 19 20"},
        // the after point before the until point is never met
        {"03/20", "03/10", "20 21 22 23 24 25 26 27 28 29 30"},
        {nullptr, "03/03", "1 2 3"},
        {"03/28", nullptr, "28 29 30"},
        {"04/01", nullptr, ""},
        // a prefix met again later: the until bound is spent, the after
        // bound stops at the first match
        {"03/1", "03/1", "10"},
    };
    for (const Case& c : cases) {
        NoChoices();
        if (c.until)
            SetSkip(SkipUntil, c.until, "");
        if (c.after)
            SetSkip(SkipAfter, c.after, "");
        EXPECT_EQ(SelectRecords(), 0);
        EXPECT_EQ(Selected(), c.selected)
            << (c.until ? c.until : "-") << " " << (c.after ? c.after : "-");
    }
}

TEST_F(Walk, TestsApplyAfterTheBounds)
{
    // The until record (event 2) fails the filter, yet it still ends the
    // until bound; so does the after record with its range.
    SetSkip(SkipUntil, "03/10", "");
    SetSkip(SkipAfter, "03/22", "");
    CurEvent = 3;
    EXPECT_EQ(SelectRecords(), 0);
    EXPECT_EQ(Selected(), "11 15 19");

    NoChoices();
    SetSkip(SkipAfter, "03/06", "");
    Settings.Ranges[0] = TimeRange{strdup("3-5"), nullptr, 180, 300};
    CurRange = 1;
    EXPECT_EQ(SelectRecords(), 0);
    EXPECT_EQ(Selected(), "3 4");
}

TEST_F(Walk, EventTests)
{
    struct Case {
        int event;
        std::vector<int> ignore;
        std::vector<int> group; // empty: no group in use
        const char* selected;
    } cases[] = {
        {0, {1, 2, 3}, {}, "4 8 12 16 20 24 28"}, // event 0 is never ignored
        {2, {}, {}, "2 6 10 14 18 22 26 30"},
        {2, {2}, {}, ""},
        {0, {}, {3, 3, 1}, "1 3 5 7 9 11 13 15 17 19 21 23 25 27 29"},
        {1, {}, {3}, ""}, // filter and group both hold
        {0, {}, {2}, "2 6 10 14 18 22 26 30"},
    };
    for (const Case& c : cases) {
        NoChoices();
        memset(Settings.IgnoreList, 0, sizeof Settings.IgnoreList);
        for (int e : c.ignore)
            Settings.IgnoreList[e] = 1;
        CurEvent = c.event;
        if (!c.group.empty()) {
            EvtNode* head = nullptr;
            for (auto it = c.group.rbegin(); it != c.group.rend(); ++it)
                head = new EvtNode{static_cast<int16_t>(*it), head};
            Settings.EvtGroups[0].members = head;
            CurGroup = 0;
        }
        SelectRecords();
        EXPECT_EQ(Selected(), c.selected) << c.event;
        if (CurGroup == 0) {
            for (EvtNode* m = Settings.EvtGroups[0].members; m;) {
                EvtNode* n = m->next;
                delete m;
                m = n;
            }
            Settings.EvtGroups[0].members = nullptr;
        }
    }
}

TEST_F(Walk, RangeCrossingMidnight)
{
    Settings.Ranges[2] = TimeRange{strdup("10pm-2am"), nullptr, 22 * 60, 2 * 60};
    CurRange = 3;
    SelectRecords();
    // hours 1, 22, 23, 0 (k = 24) and 1 (k = 25); 2:00 is outside
    EXPECT_EQ(Selected(), "1 22 23 24 25");
}

TEST_F(Walk, KindsAndStatistics)
{
    LoadDump({
        Rec("03/01/96", "08:00:00   ", "  100 "),
        Rec("03/01/96", "09:00:00   ", " HIGH "),
        Rec("03/01/96", "10:00:00   ", "C 140 "),
        Rec("03/01/96", "11:00:00   ", "! HIGH"),
        Rec("03/01/96", "12:00:00   ", "  120 "),
        Rec("03/01/96", "13:00:00   ", "  12? "),
        Rec("03/01/96", "14:00:00   ", "I 045 "),
        Rec("03/01/96", "15:00:00   ", "  140 "),
    });
    EXPECT_EQ(SelectRecords(), 0);
    EXPECT_EQ(Selected(), "1 3 5 6 8");
    EXPECT_EQ(CatStats[0].count, 3);
    EXPECT_EQ(CatStats[1].count, 1);
    EXPECT_EQ(CatStats[2].count, 0);
    EXPECT_EQ(CatStats[3].count, 1);
    EXPECT_DOUBLE_EQ(CatStats[3].max, 12.0);
    EXPECT_FALSE(SelMmol);
}

TEST_F(Walk, UnitsFromEveryValidReading)
{
    // the decimal reading is skipped by the until bound, yet sets the units
    LoadDump(
        {Rec("03/01/96", "08:00:00   ", "MM 5.6 "), Rec("03/02/96", "08:00:00   ", "C  5.2 ")});
    SetSkip(SkipUntil, "03/02", "");
    SelectRecords();
    EXPECT_TRUE(SelMmol);
    EXPECT_EQ(Selected(), "2");
}

TEST_F(Walk, EveryBadLineIsReported)
{
    LoadDump({Rec("03/01/96", "08:00:00   ", "  100 "), "garbage one",
              Rec("03/02/96", "08:00:00   ", "  1x2 "), Rec("03/03/96", "08:00:00   ", "  110 ")});
    TestKeysWhenShown("garbage one", " ");
    TestKeysWhenShown("1x2", " ");
    EXPECT_EQ(SelectRecords(), 1);
    EXPECT_EQ(TestKeysLeft(), 0);
    EXPECT_TRUE(TestShows("Bad dump line:"));

    // ESC at the first message ends the walk there
    TestKeysWhenShown("garbage one", "\x1b");
    EXPECT_EQ(SelectRecords(), 2);
    EXPECT_EQ(TestKeysLeft(), 0);
}

} // namespace
