// The console's cells, cursor, wrapping and keyboard, on the memory backend.
#include "platform/console/console.h"
#include "platform/idle.h"
#include "platform/keybuf.h"
#include "platform/console/memconsole.h"
#include <deque>
#include <gtest/gtest.h>

namespace {

std::deque<int> Keys;

struct Console : ::testing::Test {
    void SetUp() override
    {
        Keys.clear();
        MemConKeys([] {
            if (Keys.empty())
                return -1;
            int k = Keys.front();
            Keys.pop_front();
            return k;
        });
        ConUseMemory(25, 80);
    }
    void TearDown() override { ConClose(); }
};

TEST_F(Console, ModeFollowsTheHostSize)
{
    struct {
        int rows, cols, mode, height, width;
    } cases[] = {
        {25, 80, ModeC80, 25, 80},
        {50, 132, ModeC80, 25, 80}, // the top-left 80x25 is the screen
        {24, 80, ModeHost, 24, 80},
        {25, 40, ModeHost, 25, 40},
    };
    for (auto& c : cases) {
        ConUseMemory(c.rows, c.cols);
        ConState st;
        ConGetState(&st);
        EXPECT_EQ(st.mode, c.mode) << c.rows << "x" << c.cols;
        EXPECT_EQ(st.height, c.height);
        EXPECT_EQ(st.width, c.width);
        EXPECT_EQ(ConSetMode(ModeC80), c.mode == ModeC80 ? 0 : -1);
    }
}

TEST_F(Console, TextWrapsAndScrollsAtTheEdges)
{
    ConSetAttr(0x1e);
    ConGoto(1, 79);
    ConPuts("abc");
    EXPECT_EQ(ConCellChar(1, 79), 'a');
    EXPECT_EQ(ConCellChar(1, 80), 'b');
    EXPECT_EQ(ConCellChar(2, 1), 'c');
    EXPECT_EQ(ConCellAttr(2, 1), 0x1e);

    ConGoto(25, 80);
    ConPuts("x"); // the last cell: the screen moves up one row
    EXPECT_EQ(ConCellChar(24, 80), 'x');
    EXPECT_EQ(ConCellChar(1, 1), 'c');
}

TEST_F(Console, SmallScreensNeverScroll)
{
    // 70x20: rows wrap, the last row stops before its last cell, a line
    // feed there stays on it
    ConUseMemory(20, 70);
    ConGoto(1, 1);
    ConPuts("top");
    ConGoto(19, 69);
    ConPuts("abcd");
    EXPECT_EQ(ConCellChar(19, 70), 'b');
    EXPECT_EQ(ConCellChar(20, 1), 'c');
    ConGoto(20, 60);
    ConPuts("0123456789ABC");
    EXPECT_EQ(ConCellChar(20, 69), '9');
    EXPECT_EQ(ConCellChar(20, 70), ' ');
    ConGoto(20, 5);
    ConPuts("x\ny");
    EXPECT_EQ(ConCellChar(20, 1), 'y');
    EXPECT_EQ(ConCellChar(1, 1), 't');
    EXPECT_EQ(ConCellChar(19, 69), 'a');
}

TEST_F(Console, ResizedWindowTakenByTheNextScreen)
{
    struct {
        int rows, cols, mode, height, width;
    } cases[] = {
        {20, 70, ModeHost, 20, 70},
        {30, 100, ModeC80, 25, 80},
        {25, 79, ModeHost, 25, 79},
    };
    for (auto& c : cases) {
        ConUseMemory(25, 80);
        ConGoto(3, 3);
        ConPuts("kept");
        EXPECT_FALSE(ConFollowResize());
        MemConResize(c.rows, c.cols);
        EXPECT_FALSE(ConKbhit());
        ConState st;
        ConGetState(&st);
        EXPECT_EQ(st.height, 25); // the old screen until the next one
        EXPECT_EQ(ConCellChar(3, 3), 'k');
        EXPECT_TRUE(ConFollowResize());
        ConGetState(&st);
        EXPECT_EQ(st.mode, c.mode) << c.rows << "x" << c.cols;
        EXPECT_EQ(st.height, c.height);
        EXPECT_EQ(st.width, c.width);
        EXPECT_FALSE(ConFollowResize());
    }
}

TEST_F(Console, ControlBytesAndHighBytes)
{
    ConGoto(3, 5);
    ConPuts("ab\rc\nd");
    EXPECT_EQ(ConCellChar(3, 1), 'c');
    EXPECT_EQ(ConCellChar(3, 6), 'b');
    EXPECT_EQ(ConCellChar(4, 1), 'd');
    int bells = MemConBells();
    ConPutc(7);
    EXPECT_EQ(MemConBells(), bells + 1);
    ConGoto(5, 1);
    ConPutc(0xCD);
    EXPECT_EQ(ConCellChar(5, 1), 0xCD);
}

TEST_F(Console, ClearUsesTheCurrentAttribute)
{
    ConSetAttr(0x4f);
    ConClear();
    EXPECT_EQ(ConCellAttr(25, 80), 0x4f);
    EXPECT_EQ(ConCellChar(10, 10), ' ');
}

TEST_F(Console, KeysArriveOneCodeAtATime)
{
    Keys = {'a', 0, KeyUp, 27};
    ASSERT_TRUE(ConKbhit());
    EXPECT_EQ(ConGetch(), 'a');
    EXPECT_EQ(ConGetch(), 0);
    EXPECT_EQ(ConGetch(), KeyUp);
    EXPECT_EQ(ConGetch(), 27);
    EXPECT_FALSE(ConKbhit());
}

// Keys from a graphics window come before the terminal's, but never
// between the two codes of a terminal's extended key.
TEST_F(Console, PushedKeysComeFirstAndKeepPairsWhole)
{
    Keys = {0, KeyDown, 'b'};
    KbdPutExt(KeyPgDn);
    EXPECT_EQ(ConGetch(), 0);
    EXPECT_EQ(ConGetch(), KeyPgDn);
    EXPECT_EQ(ConGetch(), 0); // the terminal's Down begins
    KbdPut(27);
    EXPECT_EQ(ConGetch(), KeyDown);
    EXPECT_EQ(ConGetch(), 27);
    EXPECT_EQ(ConGetch(), 'b');
    EXPECT_FALSE(ConKbhit());
    KbdPut('x');
    ConUseMemory(25, 80); // a new console starts with no keys
    EXPECT_FALSE(ConKbhit());
}

} // namespace
