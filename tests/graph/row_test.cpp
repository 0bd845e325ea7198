// Record rows, the bar part of a file line, and companion entries.
#include "graph/drawgraph.h"
#include "graph/graphtest.h"
#include "graph/grfile.h"
#include "graph/recrow.h"
#include "graph/scale.h"
#include "dump/dumpline.h"
#include "platform/process.h"
#include "base/progname.h"
#include "base/settings.h"
#include "support/testcon.h"
#include <gtest/gtest.h>

namespace {

class Rows : public ::testing::Test {
  protected:
    void SetUp() override
    {
        TestStart();
        NoChoices();
        Settings.bar = '=';
        Settings.line = '|';
        Settings.intersection = '#';
    }
    void TearDown() override { TestStop(); }

    // The file line of selected entry i.
    std::string Line(int i)
    {
        int P;
        std::string row = RecordRow(SelList[i], SelMaxComp, &P);
        return BarLine(row, P);
    }
};

TEST_F(Rows, BarsOnThe60To250Axis)
{
    LoadDump({
        Rec("03/30/96", "08:25:00   ", "   60 "),
        Rec("03/30/96", "08:26:00   ", "  250 "),
        Rec("03/30/96", "08:27:00   ", "  100 "),
        Rec("03/30/96", "08:28:00   ", "C 100 ", 3),
        Rec("03/30/96", "08:29:00   ", "  12? ", 12),
    });
    ASSERT_EQ(PrepareGraph(), 0);
    ASSERT_EQ(SelCount, 5);
    const std::string text = "Sat 03/30/96 08:27     100.0";
    // columns 29-30 blank, bar 31-32, intersection 33, bar 34-40 (P = 40),
    // blank 41-42, line 43, nothing after it
    EXPECT_EQ(Line(2), "Sat 03/30/96 08:27      100.0  ==#=======  |");
    EXPECT_EQ(Line(2).size(), 44u);
    EXPECT_EQ(Line(2).substr(0, 29), text.substr(0, 18) + "      100.0");
    // below gmin: one bar column at L, the gmin line at 33, ends at gmax
    EXPECT_EQ(Line(0), "Sat 03/30/96 08:25       60.0  = |         |");
    // above gmax: both levels crossed, the line ends at P (column 78)
    std::string high = Line(1);
    EXPECT_EQ(high.size(), 79u);
    EXPECT_EQ(high.substr(29), "  ==#=========#" + std::string(35, '='));
    // other categories: no bar, the two level lines
    EXPECT_EQ(Line(3), "Sat 03/30/96 08:28    3C100.0    |         |");
    EXPECT_EQ(Line(4), "Sat 03/30/96 08:29    c* 12.0    |         |");
}

TEST_F(Rows, OnlyGivenLevelsAreDrawn)
{
    LoadDump({Rec("03/30/96", "08:25:00   ", "   60 "), Rec("03/30/96", "08:26:00   ", "  250 "),
              Rec("03/30/96", "08:27:00   ", "C 100 ")});
    Settings.levelset = 1;
    Settings.gmin = 80;
    Settings.gmax = 0;
    PrepareGraph();
    // gmin column trunc(20 / 4.043) + 31 = 35; no gmax line anywhere
    EXPECT_EQ(Line(1).substr(29), "  ====#" + std::string(43, '='));
    EXPECT_EQ(Line(2).substr(29), "      |");
    EXPECT_EQ(Line(0).substr(29), "  =   |");
}

TEST_F(Rows, Companions)
{
    Settings.meter = 2;
    LoadDump(
        {
            Rec("03/30/96", " 8:25:00 AM", "  134 ", 2, "Sat"),
            Rec("03/30/96", " 8:25:00 AM", "I 045 ", 0, "Sat"), // carbohydrate
            Rec("03/30/96", " 8:25:00 AM", "I  12 ", 1, "Sat"), // insulin NPH
            Rec("03/30/96", " 8:25:00 AM", "I  20 ", 1, "Sat"), // a third: passed over
            Rec("03/30/96", " 9:00:00 AM", "  150 ", 9, "Sat"),
            Rec("03/30/96", " 9:00:00 AM", "I  2.5 ", 0, "Sat"), // bolus
            Rec("03/30/96", " 9:30:00 AM", "   90 ", 0, "Sat"),
            Rec("03/30/96", " 9:30:00 AM", "I  08 ", 13, "Sat"), // insulin type 13
        },
        2);
    ASSERT_EQ(PrepareGraph(), 0);
    ASSERT_EQ(SelCount, 3);
    EXPECT_EQ(SelMaxComp, 2);
    EXPECT_EQ(GraphScale.L0, 32);
    EXPECT_EQ(GraphScale.L, 54);
    EXPECT_EQ(GraphScale.compStart, 30);
    int P;
    struct {
        int i;
        const char* row;
    } cases[] = {
        {0, "Sat 03/30/96  8:25 AM PB 134.0   45 Carb.   12 NPH    "},
        {1, "Sat 03/30/96  9:00 AM BT 150.0  2.5 Bolus             "},
        {2, "Sat 03/30/96  9:30 AM     90.0    8 13                "},
    };
    for (auto& c : cases) {
        std::string row = RecordRow(SelList[c.i], SelMaxComp, &P);
        EXPECT_EQ(row.size(), 54u);
        EXPECT_EQ(row, c.row);
        // the bar part starts in the two blank columns before L; gmin is
        // the axis start, so column L is its intersection
        std::string line = BarLine(row, P);
        EXPECT_EQ(line.substr(0, 52), row.substr(0, 52));
        EXPECT_EQ(line.substr(52, 3), "  #");
    }
}

// Amounts of 13 digits are held at the edge of what the column shows,
// not wrapped round by the cast.
TEST_F(Rows, AbsurdCompanionAmountsAreHeld)
{
    Settings.meter = 2;
    LoadDump(
        {
            Rec("03/30/96", " 8:25:00 AM", "  134 ", 2, "Sat"),
            Rec("03/30/96", " 8:25:00 AM", "I 1999999999999", 0, "Sat"), // carbohydrate
            Rec("03/30/96", " 8:25:00 AM", "I 2999999999999", 1, "Sat"), // insulin NPH
        },
        2);
    ASSERT_EQ(PrepareGraph(), 0);
    ASSERT_EQ(SelCount, 1);
    int P;
    std::string row = RecordRow(SelList[0], SelMaxComp, &P);
    // the row ends at L, in the middle of the insulin entry
    EXPECT_EQ(row.substr(GraphScale.compStart), " 1000000 Carb. 1000000 N");
}

TEST_F(Rows, FindCompanionsKeepsTheRecord)
{
    Settings.meter = 2;
    LoadDump({Rec("03/30/96", "08:25:00   ", "  134 ", 2),
              Rec("03/30/96", "08:25:00   ", "I  2.5 "), Rec("03/30/96", "08:25:00   ", "I  3.5 "),
              Rec("03/30/96", "08:25:00   ", "I  4.5 ")},
             2);
    DumpRec DumpRecord{};
    ParseDumpLine(DumpBuffer.Lines[1], {}, &DumpRecord);
    EXPECT_EQ(FindCompanions(DumpRecord, 0), 2);
    EXPECT_DOUBLE_EQ(DumpRecord.Value, 134.0);
    EXPECT_EQ(DumpRecord.Event, 2);
    EXPECT_TRUE(CompBolus[0].used && CompBolus[1].used);
    EXPECT_DOUBLE_EQ(CompBolus[1].value, 3.5);
}

// A range in use: a selected line whose time reads differently without
// its seconds still rows with its own reading, not the one before it.
TEST_F(Rows, UnderARangeEachRowShowsItsOwnReading)
{
    LoadDump(
        {Rec("03/30/96", " 8:10:00 AM", "  200 "), Rec("03/30/96", "08:25:00 5 AM", "  134 ")});
    Settings.Ranges[0] = TimeRange{strdup("8-9"), nullptr, 480, 540};
    CurRange = 1;
    ASSERT_EQ(PrepareGraph(), 0);
    ASSERT_EQ(SelCount, 2);
    int P;
    EXPECT_EQ(RecordRow(SelList[0], SelMaxComp, &P).substr(24), "200.0");
    EXPECT_EQ(RecordRow(SelList[1], SelMaxComp, &P).substr(24), "134.0");
    CurRange = 0;
}

} // namespace
