// PC attributes on terminals with 16, 8 and no colours, and NO_COLOR.
#include "platform/console/termattr.h"
#include <gtest/gtest.h>

namespace {

struct Want {
    int attr;
    bool bold, reverse;
    int fg, bg;
};

void Check(TermPalette* pal, int plain, const Want& w)
{
    TermLook k = TermLookOf(pal, w.attr, plain);
    SCOPED_TRACE(w.attr);
    EXPECT_EQ(k.bold, w.bold);
    EXPECT_EQ(k.reverse, w.reverse);
    EXPECT_EQ(k.fg, w.fg);
    EXPECT_EQ(k.bg, w.bg);
}

TEST(TermAttr, LooksByColours)
{
    // yellow on blue, white on red, grey on black, a background of 8-15
    TermPalette p16;
    p16.colours = 256;
    p16.pairs = 65536;
    for (const Want& w : {Want{0x1e, false, false, 14, 1}, Want{0x4f, false, false, 15, 4},
                          Want{0x07, false, false, 7, 0}, Want{0x9e, false, false, 14, 1}})
        Check(&p16, 0x1e, w);

    TermPalette p8;
    p8.colours = 8;
    p8.pairs = 64;
    for (const Want& w : {Want{0x1e, true, false, 6, 1}, Want{0x4f, true, false, 7, 4},
                          Want{0x07, false, false, 7, 0}, Want{0x16, false, false, 6, 1}})
        Check(&p8, 0x1e, w);

    // no colours: the attribute the screen was cleared in is plain text
    TermPalette mono;
    for (const Want& w : {Want{0x1e, false, false, 0, 0}, Want{0x4f, false, true, 0, 0},
                          Want{0x07, false, true, 0, 0}})
        Check(&mono, 0x1e, w);
    Check(&mono, 0x07, Want{0x07, false, false, 0, 0});
}

TEST(TermAttr, PairsGivenOnceAndNeverMoreThanTheTerminalHas)
{
    TermPalette pal;
    pal.colours = 8;
    pal.pairs = 64; // pair 0 is the terminal's own: 63 to give
    TermLook a = TermLookOf(&pal, 0x1e, 0x1e);
    EXPECT_TRUE(a.fresh);
    EXPECT_EQ(a.pair, 1);
    TermLook b = TermLookOf(&pal, 0x16, 0x1e); // same pair, no bold
    EXPECT_FALSE(b.fresh);
    EXPECT_EQ(b.pair, 1);
    EXPECT_FALSE(b.bold);

    int fresh = 1;
    for (int attr = 0; attr < 128; attr++) {
        TermLook k = TermLookOf(&pal, attr, 0x1e);
        fresh += k.fresh;
        EXPECT_LT(k.pair, 64);
        EXPECT_GE(k.pair, 0);
    }
    EXPECT_EQ(fresh, 63);
    EXPECT_EQ(pal.given, 63);
    // all 64 combinations met: the last one has the default pair
    int defaults = 0;
    for (int attr = 0; attr < 128; attr += 1)
        defaults += TermLookOf(&pal, attr, 0x1e).pair == 0;
    EXPECT_EQ(defaults, 2); // its normal and its bright foreground

    TermPalette p16;
    p16.colours = 16;
    p16.pairs = 256;
    for (int attr = 0; attr < 128; attr++)
        EXPECT_EQ(TermLookOf(&p16, attr, 0).pair, attr + 1) << attr;
}

// NO_COLOR set and not empty: a 256-colour terminal shows the prompt line
// (white on red over a yellow on blue screen) as a monochrome one does.
TEST(TermAttr, NoColorLooksMonochrome)
{
    struct {
        const char* noColor;
        bool reverse;
        int fg, bg;
    } cases[] = {{nullptr, false, 15, 4}, {"", false, 15, 4}, {"1", true, 0, 0}, {"0", true, 0, 0}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.noColor ? c.noColor : "(unset)");
        TermPalette pal; // as the terminal backend fills it from the terminal
        if (TermColourWanted(c.noColor)) {
            pal.colours = 256;
            pal.pairs = 65536;
        }
        TermLook k = TermLookOf(&pal, 0x4f, 0x1e);
        EXPECT_EQ(k.reverse, c.reverse);
        EXPECT_EQ(k.fg, c.fg);
        EXPECT_EQ(k.bg, c.bg);
        EXPECT_FALSE(TermLookOf(&pal, 0x1e, 0x1e).reverse);
    }
}

} // namespace
