// What the terminal answers to the picture queries, read out of its input
// (keys typed meanwhile kept), the scale and shape that fit the picture,
// the encoders' rows, and the presenter choice that follows.
#include "platform/vga/termimg.h"
#include "platform/vga/vgadev.h"
#include "platform/vga/vgaterm.h"
#include "support/testvga.h"
#include <algorithm>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using namespace std::string_literals;

std::string Ext(int scan) { return std::string(1, '\0') + (char)scan; }

TEST(TermReplies, QueriesAnswersAndKeysBetween)
{
    struct Case {
        const char* name;
        std::string input;
        bool done, kitty, sixel;
        int pxW, pxH;
        std::string keys;
    } cases[] = {
        {"kitty, size, DA1", "\x1b_Gi=31;OK\x1b\\\x1b[4;700;1280t\x1b[?62;22c", true, true, false,
         1280, 700, ""},
        {"sixel among the DA1 parameters", "\x1b[?63;1;2;4;6;9;15;22c", true, false, true, 0, 0,
         ""},
        {"kitty refuses", "\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\\x1b[?62;c", true, false, false, 0, 0,
         ""},
        {"a parameter 14 or 44 is not 4", "\x1b[?64;14;44c", true, false, false, 0, 0, ""},
        {"DA1's first parameter is the class, not a feature", "\x1b[?4c", true, false, false, 0, 0,
         ""},
        {"keys typed around the replies", "a\x1b[Aq\r\x1b[?1;2cz", true, false, false, 0, 0,
         std::string("a") + Ext(72) + "q\r" + "z"},
        {"page and home keys, SS3 arrows, Alt-x", "\x1b[5~\x1b[6~\x1b[H\x1bOB\x1bx", false, false,
         false, 0, 0, Ext(73) + Ext(81) + Ext(71) + Ext(80) + "\x1bx"},
        {"ESC typed twice, then an unfinished sequence", "\x1b\x1b\x1b[?6", false, false, false, 0,
         0, "\x1b\x1b"},
        {"a lone ESC at the end is the key", "\x1b", false, false, false, 0, 0, "\x1b"},
        {"Backspace and DEL", "\x7f\b", false, false, false, 0, 0, "\b\b"},
    };
    for (const Case& c : cases) {
        // whole, and a byte at a time: replies split across reads
        for (int split = 0; split < 2; split++) {
            TermReplyParser p;
            auto* b = reinterpret_cast<const unsigned char*>(c.input.data());
            if (split)
                for (size_t i = 0; i < c.input.size(); i++)
                    p.Feed(b + i, 1);
            else
                p.Feed(b, c.input.size());
            p.End();
            SCOPED_TRACE(std::string(c.name) + (split ? " (bytewise)" : ""));
            EXPECT_EQ(p.done, c.done);
            EXPECT_EQ(p.caps.answered, c.done);
            EXPECT_EQ(p.caps.kitty, c.kitty);
            EXPECT_EQ(p.caps.sixel, c.sixel);
            EXPECT_EQ(p.caps.pxW, c.pxW);
            EXPECT_EQ(p.caps.pxH, c.pxH);
            EXPECT_EQ(p.keys, c.keys);
        }
    }
}

TEST(TermReplies, ScaleFitsAboveTheLastRow)
{
    struct {
        int pxW, pxH, rows, want;
    } cases[] = {
        {0, 0, 25, 1},                            // size unknown
        {640, 350, 25, 1},                        // too small even at 1: still 1
        {1280, 728, 26, 2},                       // 700 fit above the last row of 28 px
        {1280, 720, 25, 1},                       // 720 - 28.8: 700 does not fit
        {1920, 1080, 40, 3}, {3840, 1100, 50, 3}, // the height decides
    };
    for (auto& c : cases) {
        TermCaps t = {};
        t.pxW = c.pxW;
        t.pxH = c.pxH;
        t.rows = c.rows;
        EXPECT_EQ(TermImgScale(t, 640, 350), c.want) << c.pxW << "x" << c.pxH;
    }
}

// A size reply is believed up to a screen of 16384 pixels a side, so
// that no reply makes a picture too big to write; a NUL among the replies
// is no key.
TEST(TermReplies, PixelSizeWithinReason)
{
    struct {
        const char* name;
        std::string reply;
        int pxW, pxH, scale;
    } cases[] = {
        {"as a terminal tells it", "\x1b[4;754;1280t", 1280, 754, 2},
        {"the largest int", "\x1b[4;2147483647;2147483647t", 16384, 16384, 25},
        {"far wider than high", "\x1b[4;70070;12801280t", 16384, 16384, 25},
        {"past 2^32, which wraps to 700x1280", "\x1b[4;4294967996;4294968576t", 16384, 16384, 25},
        {"more digits than any integer", "\x1b[4;99999999999999999999;99999999999999999999t", 16384,
         16384, 25},
        {"zero", "\x1b[4;0;0t", 0, 0, 1},
        {"negative-looking", "\x1b[4;-754;-1280t", 0, 0, 1},
        {"a NUL inside the reply",
         "\x1b[4;75\0"
         "4;1280t"s,
         1280, 754, 2},
    };
    for (auto& c : cases) {
        TermReplyParser p;
        std::string in = c.reply + "\x1b[?62c";
        p.Feed(reinterpret_cast<const unsigned char*>(in.data()), in.size());
        p.End();
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(p.done);
        EXPECT_EQ(p.caps.pxW, c.pxW);
        EXPECT_EQ(p.caps.pxH, c.pxH);
        EXPECT_EQ(p.keys, "");
        p.caps.rows = 26;
        EXPECT_EQ(TermImgScale(p.caps, 640, 350), c.scale);
    }
}

TEST(TermReplies, NulIsNoKey)
{
    const std::string in = "a\0\x1b[4;754;1280t\0\0\x1b[A\0b\x1b[?62;4c"s;
    TermReplyParser p;
    p.Feed(reinterpret_cast<const unsigned char*>(in.data()), in.size());
    p.End();
    EXPECT_TRUE(p.caps.sixel);
    EXPECT_EQ(p.caps.pxW, 1280);
    EXPECT_EQ(p.keys, "a" + Ext(72) + "b");
}

// The picture keeps a VGA monitor's 4:3 shape where the screen holds it
// at the scale that fits, else it stays square; asked for, square always.
TEST(TermPicture, FourToThreeWhereItFits)
{
    struct {
        int pxW, pxH, rows;
        bool square;
        TermPicSize want;
    } cases[] = {
        {0, 0, 25, false, {1, 350}},        // size unknown: as it was
        {640, 480, 25, false, {1, 350}},    // 480 do not fit above the last row
        {800, 600, 25, false, {1, 480}},    // 576 free
        {1280, 754, 26, false, {2, 700}},   // 960 do not fit: square at 2
        {1280, 1024, 32, false, {2, 960}},  // 992 free
        {1280, 1024, 32, true, {2, 700}},   // asked for square
        {1920, 1080, 40, false, {3, 1050}}, // not 4:3 at 2: the shape costs no scale
        {2560, 2048, 40, false, {4, 1920}}, // 1997 free
        {3840, 2160, 50, false, {6, 2100}}, // 2117 free
        {16384, 16384, 25, false, {25, 12000}},
    };
    for (auto& c : cases) {
        TermCaps t = {};
        t.pxW = c.pxW;
        t.pxH = c.pxH;
        t.rows = c.rows;
        TermPicSize got = TermImgFit(t, c.square);
        EXPECT_EQ(got.s, c.want.s) << c.pxW << "x" << c.pxH << (c.square ? " square" : "");
        EXPECT_EQ(got.h, c.want.h) << c.pxW << "x" << c.pxH << (c.square ? " square" : "");
    }
}

// Every framebuffer row shows, in order, as often as its neighbours give
// or take one; square pictures repeat each row s times as before.
TEST(TermPicture, RowsSpreadEvenly)
{
    for (int h : {350, 700, 1050, 480, 960, 1440, 12000}) {
        std::vector<int> times(VgaH, 0);
        int prev = 0;
        for (int y = 0; y < h; y++) {
            int r = TermPicRow(y, h);
            ASSERT_TRUE(r == prev || r == prev + 1) << h << " row " << y;
            if (h % VgaH == 0) {
                ASSERT_EQ(r, y / (h / VgaH)) << h;
            }
            times[r]++;
            prev = r;
        }
        EXPECT_EQ(prev, VgaH - 1) << h;
        auto [lo, hi] = std::minmax_element(times.begin(), times.end());
        EXPECT_EQ(*lo, h / VgaH) << h;
        EXPECT_LE(*hi - *lo, 1) << h;
    }
}

// A sixel stream's pixels as colour numbers, -1 where none was drawn.
std::vector<int> SixelPixels(const std::string& six, int w, int h)
{
    std::vector<int> px((size_t)w * h, -1);
    size_t i = six.find('#');
    int c = 0, x = 0, band = 0;
    while (i < six.size() && six[i] != '\x1b') {
        char ch = six[i];
        if (ch == '#') {
            size_t end = six.find_first_not_of("0123456789", i + 1);
            c = atoi(six.c_str() + i + 1);
            i = six[end] == ';' ? six.find_first_not_of("0123456789;", end) : end;
            continue;
        }
        int n = 1;
        if (ch == '!') {
            n = atoi(six.c_str() + i + 1);
            i = six.find_first_not_of("0123456789", i + 1);
            ch = six[i];
        }
        i++;
        if (ch == '$') {
            x = 0;
        } else if (ch == '-') {
            x = 0;
            band++;
        } else {
            for (int k = 0; k < n; k++, x++)
                for (int b = 0; b < 6; b++)
                    if ((ch - '?') >> b & 1 && band * 6 + b < h && x < w)
                        px[(size_t)(band * 6 + b) * w + x] = c;
        }
    }
    return px;
}

TEST(TermPicture, EncodersSpreadTheRows)
{
    static uint8_t fb[VgaH][VgaW];
    for (int y = 0; y < VgaH; y++) // rows unlike their neighbours
        for (int x = 0; x < VgaW; x++)
            fb[y][x] = (uint8_t)((y * 7 + x / 3) & 15);
    std::vector<uint32_t> rgb = TestVgaRgb(fb);
    for (TermPicSize z : {TermPicSize{1, 480}, TermPicSize{2, 960}, TermPicSize{2, 700}}) {
        const int w = VgaW * z.s;
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(z.h));
        // kitty: the PNG it carries
        char path[] = "/tmp/termpicXXXXXX";
        int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        std::string png = VgaPng16(fb, z.s, z.h);
        ASSERT_EQ(write(fd, png.data(), png.size()), (ssize_t)png.size());
        close(fd);
        std::vector<uint32_t> got;
        int gw = 0, gh = 0;
        ASSERT_TRUE(TestReadPng(path, &got, &gw, &gh));
        unlink(path);
        ASSERT_EQ(gw, w);
        ASSERT_EQ(gh, z.h);
        // sixel: its size, and each pixel decoded
        std::string six = SixelImage(fb, z.s, z.h);
        EXPECT_NE(six.find("\"1;1;" + std::to_string(w) + ";" + std::to_string(z.h) + "#"),
                  std::string::npos);
        std::vector<int> sx = SixelPixels(six, w, z.h);
        int bad = 0;
        for (int y = 0; y < z.h; y++)
            for (int x = 0; x < w; x++) {
                int r = TermPicRow(y, z.h);
                bad += got[(size_t)y * w + x] != rgb[(size_t)r * VgaW + x / z.s];
                bad += sx[(size_t)y * w + x] != fb[r][x / z.s];
            }
        EXPECT_EQ(bad, 0);
    }
}

TEST(VgaChoice, ForcedThenPngThenTerminalThenWindow)
{
    struct {
        const char* forced;
        bool png, kitty, sixel, display;
        const char* want;
    } cases[] = {
        {"window", false, true, true, false, "window"}, // forced: what is there does not matter
        {"sixel", true, true, false, true, "sixel"},
        {"kitty", false, false, false, false, "kitty"},
        {"png", false, false, false, false, "png"},
        {"none", true, true, true, true, nullptr},
        {"vga", false, false, false, true, nullptr},
        {"", true, true, true, true, "png"},
        {nullptr, false, true, true, true, "kitty"},
        {nullptr, false, false, true, true, "sixel"},
        {nullptr, false, false, false, true, "window"},
        {nullptr, false, false, false, false, nullptr},
    };
    for (auto& c : cases) {
        TermCaps t = {};
        t.kitty = c.kitty;
        t.sixel = c.sixel;
        const char* why = nullptr;
        const char* got = VgaChoose(c.forced, c.png, t, c.display, &why);
        SCOPED_TRACE(c.forced ? c.forced : "(unset)");
        if (c.want) {
            EXPECT_STREQ(got, c.want);
        } else {
            EXPECT_EQ(got, nullptr);
            EXPECT_NE(why[0], '\0');
        }
    }
}

} // namespace
