// The dump on the screen: what a page shows and how the keys page it.
#include <string>

#include "dump/buffer.h"
#include "dump/display.h"
#include "platform/console/console.h"
#include "support/scen.h"

namespace {

using DisplayTest = DumpScen;

// A header and n - 1 records: line i reads "L<i>" plus padding.
void Fill(int n, int width = 20)
{
    for (int i = 0; i < n; ++i) {
        // The sum 0000 is not worked out, as these tests look only at how lines are shown.
        std::string l = "\"L" + std::to_string(i) + "\",\"" + std::string(width, 'x') + "\" 0000";
        AddDumpLine(l.c_str());
    }
}

std::string Prompt() { return TestRowTrim(25); }

TEST_F(DisplayTest, FirstPage)
{
    Fill(11);
    // Run gives true here, where no leaving key is queued; the tests in which DispDump returns by
    // itself expect false.
    EXPECT_TRUE(Run([] { DispDump(); }));
    EXPECT_EQ(TestRowTrim(1), "L0," + std::string(20, 'x') + " 0000");
    EXPECT_EQ(TestRowTrim(11).substr(0, 4), "L10,");
    EXPECT_EQ(TestRowTrim(12), "");
    // The prompt counts lines from 1 while the texts count from 0, so L0 on the top row reads as 1
    // of 11.
    EXPECT_EQ(Prompt(), "(1 of 11) Press ESC or X to exit; Page Up/Down; Arrow Up/Down.");
}

TEST_F(DisplayTest, LongLineCutAtScreenWidth)
{
    Fill(1, 200);
    EXPECT_TRUE(Run([] { DispDump(); }));
    // Three characters of "L0," and 77 x's fill the 80 columns; the rest is dropped and not
    // carried on to row 2.
    EXPECT_EQ(TestRow(1), "L0," + std::string(77, 'x'));
    EXPECT_EQ(TestRowTrim(2), "");
}

TEST_F(DisplayTest, Keys)
{
    struct Case {
        const char* what;
        int lines;
        std::vector<int> ext; // extended keys (scan codes); 'H' etc. as letters
        const char* letters;
        int top; // line shown on row 1 afterwards
        int bells;
    } cases[] = {
        {"down to the last line", 5, {KeyDown, KeyDown, KeyDown, KeyDown}, "", 4, 0},
        {"down past the last", 5, {KeyDown, KeyDown, KeyDown, KeyDown, KeyDown}, "", 4, 1},
        {"up at the top", 5, {KeyUp}, "", 0, 1},
        {"page down", 30, {KeyPgDn}, "", 24, 0},
        {"page down twice", 30, {KeyPgDn, KeyPgDn}, "", 24, 1},
        {"page up to 0",
         30,
         {KeyDown, KeyDown, KeyDown, KeyDown, KeyDown, KeyDown, KeyDown, KeyDown, KeyDown, KeyDown,
          KeyPgUp},
         "",
         0,
         0},
        {"letters act as arrows", 30, {}, "PPPHQ", 26, 0},
        {"I pages up", 30, {}, "QI", 0, 0},
        {"other keys ring", 5, {}, "az", 0, 2},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        Fill(c.lines);
        for (int k : c.ext)
            TestExt(k);
        TestKeys(c.letters);
        int bells = TestBells();
        EXPECT_TRUE(Run([] { DispDump(); }));
        char top[16];
        snprintf(top, sizeof top, "L%d,", c.top);
        // The comma is compared too, so that L2 cannot pass for L24; a number of two digits needs
        // one character more.
        EXPECT_EQ(TestRowTrim(1).substr(0, 3 + (c.top > 9)), top);
        char p[32];
        snprintf(p, sizeof p, "(%d of %d)", c.top + 1, c.lines);
        EXPECT_EQ(Prompt().substr(0, strlen(p)), p);
        EXPECT_EQ(TestBells() - bells, c.bells);
    }
}

// The letters whose codes the arrows share scroll only in upper case.
TEST_F(DisplayTest, LowerCaseLettersAreNotArrows)
{
    Fill(30);
    TestKeys("qphi");
    int bells = TestBells();
    EXPECT_TRUE(Run([] { DispDump(); }));
    EXPECT_EQ(TestRowTrim(1).substr(0, 3), "L0,");
    EXPECT_EQ(TestBells() - bells, 4);
}

TEST_F(DisplayTest, LeavesOnEscAndX)
{
    for (const char* k : {"\x1b", "X", "x"}) {
        Restart();
        Fill(3);
        TestKeys(k);
        EXPECT_FALSE(Run([] { DispDump(); }));
        // Leaving the display keeps the dump in the buffer.
        EXPECT_EQ(DumpBuffer.Count, 3);
    }
    Restart();
    EXPECT_FALSE(Run([] { DispDump(); })); // empty: returns at once
}

TEST_F(DisplayTest, ControlBytesShownHarmlessly)
{
    // The literal is split because a hex escape takes in every hex digit after it: unsplit, the b
    // would become part of the escape.
    AddDumpLine("\"a\x07"
                "b\rc\"");
    int bells = TestBells();
    EXPECT_TRUE(Run([] { DispDump(); }));
    EXPECT_EQ(TestRowTrim(1), "a?b?c");
    // The bell byte appears as a question mark and must not ring.
    EXPECT_EQ(TestBells(), bells);
}

} // namespace
