// The scale: axis, step, level columns and the two scale rows.
#include "graph/drawgraph.h"
#include "graph/graphtest.h"
#include "graph/scale.h"
#include "base/settings.h"
#include "support/testcon.h"
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Each test loads a small dump, sets the levels where it needs them, runs PrepareGraph, and then
// checks the axis, step and level columns left in the shared GraphScale. ScaleLine and TickLine
// are read after PrepareGraph, since they draw from that state. PrepareGraph also writes default
// levels into Settings, so a loop over cases sets its levels anew on each pass.
class Scale : public ::testing::Test {
  protected:
    void SetUp() override
    {
        TestStart();
        NoChoices();
    }
    void TearDown() override { TestStop(); }
};

// All records share one moment; just the value text varies. LoadDump's header says MG/DL
// throughout, so the MM in a reading is what makes a case mmol/L.
std::vector<std::string> Readings(std::initializer_list<const char*> values)
{
    std::vector<std::string> v;
    for (const char* r : values)
        v.push_back(Rec("03/30/96", "08:25:00   ", r));
    return v;
}

// The 47 is the span from column 31 to 78, and a level's column is 31 + trunc((level - lo) /
// step): for 60 to 250, 70 gives 10 / 4.043 = 2.47, column 33. Levels outside the readings widen
// the axis, so 80 to 100 becomes 70 to 110. The step is at least 0.1: 5 to 6 would need 1 / 47, so
// gmax lands at 31 + 10 = 41.
TEST_F(Scale, Examples)
{
    struct Case {
        std::vector<std::string> dump;
        double gmin, gmax; // 0, 0: unit defaults
        double lo, hi, step;
        int colMin, colMax;
        const char* scaleText;
    } cases[] = {
        {Readings({"   60 ", "  250 "}), 0, 0, 60, 250, 190.0 / 47, 33, 43,
         "4.043 mg/dL per column"},
        {Readings({"   80 ", "  100 ", "   90 "}), 0, 0, 70, 110, 40.0 / 47, 31, 78,
         "0.851 mg/dL per column"},
        {Readings({"MM 5.0 ", "MM10.0 "}), 5, 10, 5, 10, 5.0 / 47, 31, 78,
         "0.106 mmol/L per column"},
        {Readings({"MM 5.5 ", "MM 5.8 "}), 5, 6, 5, 6, 0.1, 31, 41, "0.100 mmol/L per column"},
        // no Regular reading: the axis is the levels
        {Readings({"C 140 "}), 0, 0, 70, 110, 40.0 / 47, 31, 78, "0.851 mg/dL per column"},
    };
    for (const Case& c : cases) {
        LoadDump(c.dump);
        // With levelset 0 PrepareGraph fills in the unit's default levels.
        Settings.levelset = c.gmin != 0;
        Settings.gmin = c.gmin;
        Settings.gmax = c.gmax;
        ASSERT_EQ(PrepareGraph(), 0);
        const GraphScaleRec& g = GraphScale;
        EXPECT_EQ(g.L, 31);
        EXPECT_DOUBLE_EQ(g.lo, c.lo);
        EXPECT_DOUBLE_EQ(g.hi, c.hi);
        EXPECT_NEAR(g.step, c.step, 1e-12);
        EXPECT_EQ(g.colMin, c.colMin) << c.scaleText;
        EXPECT_EQ(g.colMax, c.colMax) << c.scaleText;
        EXPECT_EQ(ScaleLine().substr(0, strlen(c.scaleText)), c.scaleText);
    }
}

// The margin that leaves 47 steps on 80 columns leaves 0 on 33 and -1 on 32, so a plain division
// would give an infinite or negative step.
TEST_F(Scale, ScreenJustWiderThanTheLabels)
{
    for (int cols : {33, 32}) {
        TestStart(25, cols);
        LoadDump(Readings({"   60 ", "  250 "}));
        ASSERT_EQ(PrepareGraph(), 0);
        EXPECT_EQ(GraphScale.L, 31);
        EXPECT_TRUE(std::isfinite(GraphScale.step)) << cols << " columns";
        EXPECT_GE(GraphScale.step, 0.1);
    }
}

TEST_F(Scale, UnitDefaultsSetTheLevels)
{
    LoadDump(Readings({"MM 5.0 "}));
    PrepareGraph();
    EXPECT_DOUBLE_EQ(Settings.gmin, 3.9);
    EXPECT_DOUBLE_EQ(Settings.gmax, 6.1);
    // The change of unit must replace the 3.9 and 6.1 stored by the first run.
    LoadDump(Readings({"  100 "}));
    PrepareGraph();
    EXPECT_DOUBLE_EQ(Settings.gmin, 70.0);
    EXPECT_DOUBLE_EQ(Settings.gmax, 110.0);
}

// Ticks stand 6 columns apart, 6 * 0.851 = 5.106 each, so the eighth number is 70 + 7 * 5.106 =
// 105.7 and a ninth would pass 110.
TEST_F(Scale, Rows)
{
    LoadDump(Readings({"   80 ", "  100 "}));
    PrepareGraph();
    std::string s = ScaleLine(), t = TickLine();
    EXPECT_EQ(s.substr(0, 44), "0.851 mg/dL per column      70.0  75.1  80.2");
    EXPECT_EQ(t.substr(0, 44), std::string(31, ' ') + "+-----+-----+");
    // every number's last digit stands over a '+', one tick per step
    int numbers = 0;
    for (size_t c = 31; c < t.size(); c++) {
        if (t[c] == '+') {
            numbers++;
            ASSERT_LT(c, s.size());
            EXPECT_TRUE(isdigit(static_cast<unsigned char>(s[c])));
            EXPECT_EQ(s[c - 1], '.');
        } else
            EXPECT_EQ(t[c], '-');
    }
    EXPECT_EQ(numbers, 8);
    EXPECT_LE(t.size(), 80u - 1);
    // the last number that starts below hi, then the space after it
    EXPECT_EQ(s.substr(s.size() - 7), " 105.7 ");
}

TEST_F(Scale, LevelsShownOnlyWhenGivenAndInside)
{
    struct Case {
        double gmin, gmax;
        bool minShown, maxShown;
    } cases[] = {
        {80, 0, true, false},   // gmax not given
        {0, 200, false, true},  // gmin not given
        {400, 0, false, false}, // beyond the axis
        {80, 200, true, true},
    };
    for (const Case& c : cases) {
        LoadDump(Readings({"   60 ", "  250 "}));
        // Keeps a level of 0 as not given, where levelset 0 would bring in the defaults.
        Settings.levelset = 1;
        Settings.gmin = c.gmin;
        Settings.gmax = c.gmax;
        PrepareGraph();
        EXPECT_EQ(GraphScale.minShown, c.minShown) << c.gmin << " " << c.gmax;
        EXPECT_EQ(GraphScale.maxShown, c.maxShown) << c.gmin << " " << c.gmax;
    }
}

} // namespace
