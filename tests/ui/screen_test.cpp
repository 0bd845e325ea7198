// The screen helpers and the start-up display warnings.
#include "platform/console/console.h"
#include "platform/idle.h"
#include "platform/console/memconsole.h"
#include "platform/process.h"
#include "base/settings.h"
#include "support/testcon.h"
#include "ui/screen.h"
#include <gtest/gtest.h>

namespace {

// The fixture gives each test a fresh test console, and TearDown runs even when a fatal assertion
// leaves the test early.
struct Screen : ::testing::Test {
    void SetUp() override { TestStart(); }
    void TearDown() override { TestStop(); }
};

TEST_F(Screen, ClrLineNeverWritesTheBottomRightCell)
{
    ConSetAttr(0x70);
    ClrLine(25, 1);
    // ClrLine fills with the current attribute, so 0x70 marks the cells it wrote. On row 25 the
    // fill has to stop at column 79, because writing the last cell can make a terminal scroll; row
    // 24 is filled through column 80.
    EXPECT_EQ(TestAttr(25, 79), 0x70);
    EXPECT_NE(TestAttr(25, 80), 0x70);
    ClrLine(24, 70);
    EXPECT_NE(TestAttr(24, 69), 0x70);
    EXPECT_EQ(TestAttr(24, 70), 0x70);
    EXPECT_EQ(TestAttr(24, 80), 0x70);
}

TEST_F(Screen, AttributesComeFromTheColours)
{
    // The high digit is the background and the low one the foreground: 0x1e is yellow on blue,
    // 0x4f bright white on red.
    EXPECT_EQ(NormAttr, 0x1e);
    EXPECT_EQ(PromptAttr, 0x4f);
    // "Hi" takes columns 1 and 2, so column 3 is the first cell that must not have the prompt
    // colour. The current attribute has to be back to normal afterwards, or later text would be
    // drawn as a prompt.
    DispPrompt("Hi");
    EXPECT_EQ(TestAttr(25, 1), 0x4f);
    EXPECT_NE(TestAttr(25, 3), PromptAttr);
    EXPECT_EQ(ConGetAttr(), NormAttr);
}

TEST_F(Screen, MenusAndMeterType)
{
    // Each item is row, column and text, and the null text ends the table. Column 10 shows up
    // below as nine leading blanks.
    static const MenuItem menu[] = {{3, 10, "A - apple"}, {5, 1, "B"}, {0, 0, nullptr}};
    struct {
        int meter;
        const char* prompt;
        const char* row1;
        const char* row25;
    } cases[] = {
        {0, nullptr, "", "Press ESC to exit."},
        {1, "Other", " One Touch 2", "Other"},
        {2, nullptr, " Profile", "Press ESC to exit."},
    };
    // The cases share one screen, so each DispMenu also has to remove the meter name and the
    // prompt left by the case before.
    for (auto& c : cases) {
        Settings.meter = (int16_t)c.meter;
        DispMenu(menu, c.prompt);
        EXPECT_EQ(TestRowTrim(1), c.row1);
        EXPECT_EQ(TestRowTrim(3), "         A - apple");
        EXPECT_EQ(TestRowTrim(5), "B");
        EXPECT_EQ(TestRowTrim(25), c.row25);
    }
    // A table holding just its end mark must still clear the old menu: 24 empty rows, then the
    // default prompt on row 25.
    static const MenuItem empty[] = {{0, 0, nullptr}};
    Settings.meter = 0;
    DispMenu(empty, nullptr);
    EXPECT_EQ(TestScreen(), std::string(24, '\n') + "Press ESC to exit.");
}

TEST_F(Screen, NextScreenTakesTheResizedWindow)
{
    static const MenuItem menu[] = {{3, 10, "A - apple"}, {0, 0, nullptr}};
    DispMenu(menu, nullptr);
    MemConResize(20, 70);
    ConKbhit(); // the terminal tells of the resize with a key poll
    // The key poll only notes the new size. ScrInfo keeps the old one until the next screen is
    // drawn, so a screen is not laid out for two sizes at once.
    EXPECT_EQ(ScrInfo.height, 25);
    DispMenu(menu, nullptr);
    EXPECT_EQ(ScrInfo.height, 20);
    EXPECT_EQ(ScrInfo.width, 70);
    EXPECT_EQ(TestRowTrim(20), "Press ESC to exit.");
    // The key is queued ahead of DispMsg, which waits for one; the ConKbhit in between only looks
    // and leaves it there.
    TestKeys("k");
    MemConResize(25, 80);
    ConKbhit();
    EXPECT_EQ(DispMsg(12, 1, "grown", 0, 0, nullptr, 0), 'k');
    EXPECT_EQ(ScrInfo.height, 25);
    EXPECT_EQ(ScrInfo.mode, ModeC80);
    EXPECT_EQ(TestRowTrim(25), "Press any key to continue.");
}

TEST_F(Screen, DispMsgPromptsByKindAndReturnsTheKey)
{
    // Kind 5 stands for values past 2, which get the same abort prompt as 2.
    struct {
        int kind;
        const char* prompt;
    } cases[] = {{0, "Press any key to continue."},
                 {1, "Press ESC to exit; any other key to continue."},
                 {2, "Press any key to abort."},
                 {5, "Press any key to abort."}};
    for (auto& c : cases) {
        TestKeys("q");
        EXPECT_EQ(DispMsg(10, 5, "first", 12, 7, "second", c.kind), 'q');
        EXPECT_EQ(TestRowTrim(10), "    first");
        EXPECT_EQ(TestRowTrim(12), "      second");
        EXPECT_EQ(TestRowTrim(25), c.prompt);
    }
}

TEST_F(Screen, WaitKeyGivesTheSecondCodeOfAnExtendedKey)
{
    // The second code of the Up key is 72, which is also the character H, so the plain integer
    // value cannot tell the two apart. Once both are read, the empty script ends the wait with an
    // exception.
    TestExt(KeyUp);
    TestKeys("H");
    EXPECT_EQ(WaitKey(), 72);
    EXPECT_EQ(WaitKey(), 72);
    EXPECT_THROW(WaitKey(), ScriptEnd);
}

// The start-up warnings: which one shows, and ESC ending with status 1.
TEST(DisplayWarnings, ShownByModeAndBackground)
{
    struct {
        int rows, cols, background, warn;
        const char* row11;
    } cases[] = {
        {25, 80, 1, 1, nullptr}, {24, 80, 1, 1, "Warning: the display cannot be put in C80 mode."},
        {24, 80, 1, 0, nullptr}, {25, 80, 9, 1, "Warning: for menus the display is in C80 mode."},
        {25, 80, 9, 0, nullptr},
    };
    for (auto& c : cases) {
        TestStart(c.rows, c.cols);
        Settings.background = (int16_t)c.background;
        Settings.warn = (int16_t)c.warn;
        std::string seen;
        // The row is read while ChkDisplay waits for its key, and the first text found is kept.
        TestOnIdle([&] {
            if (seen.empty())
                seen = TestRowTrim(11);
        });
        // The one queued key tells whether a warning waited: it is used up when one was shown and
        // still there when none was.
        TestKeys("x");
        InitScr();
        ChkDisplay();
        if (c.row11) {
            EXPECT_EQ(seen, std::string(14, ' ') + c.row11);
            EXPECT_EQ(TestKeysLeft(), 0);
        } else {
            EXPECT_EQ(TestKeysLeft(), 1);
        }
        TestStop();
    }
}

TEST(DisplayWarnings, BackgroundNamesAndEscEnds)
{
    TestStart();
    Settings.background = 9;
    Settings.warn = 1;
    std::string rows;
    TestOnIdle([&] {
        if (rows.empty())
            rows = TestRowTrim(14) + "|" + TestRowTrim(15) + "|" + TestRowTrim(16);
    });
    TestKey(27);
    try {
        ChkDisplay();
        FAIL() << "ESC did not end the program";
    } catch (const ProgExit& e) {
        EXPECT_EQ(e.status, 1);
    }
    std::string pad(14, ' ');
    // Colour 9 is light blue and menus fall back to blue, colour 1, so the warning has to name
    // both. The bars only join the three rows for one comparison.
    EXPECT_EQ(rows, pad + "background color \"light blue\" will be displayed as|" + pad +
                        "\"blue\" on menus; \"light blue\" will be used only on|" + pad +
                        "graph output.");
    TestStop();
}

} // namespace
