// The compiled-in 8x8 font: chosen glyphs pixel for pixel, box glyphs that
// join their neighbours, and no byte without a shape of its own.
#include "platform/vga/vgadev.h"
#include <cctype>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

namespace {

std::string Picture(int c)
{
    std::string s;
    for (int y = 0; y < 8; y++) {
        for (int x = 0; x < 8; x++)
            s += VgaFont[c][y] & (0x80 >> x) ? '#' : '.';
        s += '\n';
    }
    return s;
}

bool Blank(int c)
{
    for (int y = 0; y < 8; y++)
        if (VgaFont[c][y])
            return false;
    return true;
}

TEST(VgaFont, GlyphsAsDrawn)
{
    struct {
        int c;
        const char* rows[8];
    } cases[] = {
        {'A',
         {"..###...", ".##.##..", "##...##.", "##...##.", "#######.", "##...##.", "##...##.",
          "........"}},
        {'g',
         {"........", "........", ".######.", "##...##.", "##...##.", ".######.", ".....##.",
          ".#####.."}},
        {'7',
         {"######..", "##..##..", "....##..", "...##...", "..##....", "..##....", "..##....",
          "........"}},
        {179,
         {"...##...", "...##...", "...##...", "...##...", "...##...", "...##...", "...##...",
          "...##..."}},
        {205,
         {"........", "........", "########", "........", "########", "........", "........",
          "........"}},
        {216,
         {"...##...", "...##...", "########", "...##...", "########", "...##...", "...##...",
          "...##..."}},
        {219,
         {"########", "########", "########", "########", "########", "########", "########",
          "########"}},
        {201,
         {"........", "........", ".#######", ".##.....", ".##..###", ".##..##.", ".##..##.",
          ".##..##."}},
    };
    for (auto& t : cases) {
        std::string want;
        for (const char* r : t.rows)
            want += std::string(r) + '\n';
        EXPECT_EQ(Picture(t.c), want) << "byte " << t.c;
    }
}

// Which pixels of an edge a box arm covers: a single vertical stroke is
// columns 3-4, a double one columns 1-2 and 5-6; a single horizontal
// stroke is row 3, a double one rows 2 and 4.
uint8_t EdgeMask(char arm, bool vertical)
{
    if (arm == 's')
        return vertical ? 0x18 : 0x10;
    if (arm == 'd')
        return vertical ? 0x66 : 0x28;
    return 0;
}

// The pixels of column x as a byte, row 0 the top bit.
uint8_t Column(int c, int x)
{
    uint8_t m = 0;
    for (int y = 0; y < 8; y++)
        if (VgaFont[c][y] & (0x80 >> x))
            m |= uint8_t(0x80 >> y);
    return m;
}

TEST(VgaFont, BoxArmsMeetTheCellEdgesAtTheSharedStrokes)
{
    // up, down, left, right: s single, d double, - none
    struct {
        int c;
        const char* arms;
    } cases[] = {
        {179, "ss--"}, {180, "sss-"}, {181, "ssd-"}, {182, "dds-"}, {183, "-ds-"}, // │┤╡╢╖
        {184, "-sd-"}, {185, "ddd-"}, {186, "dd--"}, {187, "-dd-"}, {188, "d-d-"}, // ╕╣║╗╝
        {189, "d-s-"}, {190, "s-d-"}, {191, "-ss-"}, {192, "s--s"}, {193, "s-ss"}, // ╜╛┐└┴
        {194, "-sss"}, {195, "ss-s"}, {196, "--ss"}, {197, "ssss"}, {198, "ss-d"}, // ┬├─┼╞
        {199, "dd-s"}, {200, "d--d"}, {201, "-d-d"}, {202, "d-dd"}, {203, "-ddd"}, // ╟╚╔╩╦
        {204, "dd-d"}, {205, "--dd"}, {206, "dddd"}, {207, "s-dd"}, {208, "d-ss"}, // ╠═╬╧╨
        {209, "-sdd"}, {210, "-dss"}, {211, "d--s"}, {212, "s--d"}, {213, "-s-d"}, // ╤╥╙╘╒
        {214, "-d-s"}, {215, "ddss"}, {216, "ssdd"}, {217, "s-s-"}, {218, "-s-s"}, // ╓╫╪┘┌
    };
    ASSERT_EQ(std::size(cases), 40u);
    for (auto& t : cases) {
        SCOPED_TRACE("byte " + std::to_string(t.c) + "\n" + Picture(t.c));
        EXPECT_EQ(VgaFont[t.c][0], EdgeMask(t.arms[0], true)) << "top";
        EXPECT_EQ(VgaFont[t.c][7], EdgeMask(t.arms[1], true)) << "bottom";
        EXPECT_EQ(Column(t.c, 0), EdgeMask(t.arms[2], false)) << "left";
        EXPECT_EQ(Column(t.c, 7), EdgeMask(t.arms[3], false)) << "right";
    }
}

TEST(VgaFont, EveryByteHasAShapeOfItsOwn)
{
    EXPECT_TRUE(Blank(32));
    EXPECT_TRUE(Blank(255));
    for (int c = 0; c < 255; c++) {
        if (c == 32)
            continue;
        EXPECT_FALSE(Blank(c)) << "byte " << c;
        for (int d = c + 1; d < 255; d++)
            EXPECT_NE(Picture(c), Picture(d)) << "bytes " << c << " and " << d << "\n"
                                              << Picture(c);
    }
}

// Capitals and most small letters stand on row 6, leaving row 7 as the
// gap between lines; g j p q y reach below it.
TEST(VgaFont, OnlyDescendersUseTheLastRow)
{
    for (int c = 'A'; c <= 'z'; c++) {
        if (!isalpha(c))
            continue;
        bool descender = std::string("gjpqy").find(char(c)) != std::string::npos;
        EXPECT_EQ(VgaFont[c][7] != 0, descender) << char(c) << "\n" << Picture(c);
        EXPECT_NE(VgaFont[c][6], 0) << char(c) << " does not reach the baseline";
    }
}

} // namespace
