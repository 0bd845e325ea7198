// The VGA adapter: drawing into the framebuffer, when frames are shown,
// the choice of presenter and the PNG pages read back with libpng.
#include "platform/console/console.h"
#include "platform/idle.h"
#include "platform/vga/vga.h"
#include "platform/vga/vgadev.h"
#include "support/testcon.h"
#include "support/testvga.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class Vga : public ::testing::Test {
  protected:
    void SetUp() override
    {
        TestStart();
        TestVgaUse();
        ASSERT_EQ(VgaEnter(), VgaOk);
    }
    void TearDown() override
    {
        VgaLeave();
        TestStop();
    }
    // The pixels of colour c, as (x, y) pairs.
    static std::vector<std::pair<int, int>> Pixels(int c)
    {
        std::vector<std::pair<int, int>> v;
        for (int y = 0; y < VgaH; y++)
            for (int x = 0; x < VgaW; x++)
                if (VgaFb[y][x] == c)
                    v.push_back({x, y});
        return v;
    }
    static const TestFrame& Now()
    {
        static TestFrame f;
        memcpy(f.px, VgaFb, sizeof f.px);
        return f;
    }
};

TEST_F(Vga, GeometryAndEnter)
{
    EXPECT_EQ(VgaMaxX(), 639);
    EXPECT_EQ(VgaMaxY(), 349);
    EXPECT_EQ(VgaTextHeight("H"), 8);
    EXPECT_EQ(VgaTextWidth("M"), 8);
    EXPECT_EQ(VgaTextWidth("(1 of 50)"), 72);
    // entering clears to colour 0
    EXPECT_EQ(Pixels(0).size(), static_cast<size_t>(VgaW * VgaH));
    EXPECT_TRUE(VgaActive());
    EXPECT_STREQ(VgaWhy(), "");
}

TEST_F(Vga, ClearToBackground)
{
    VgaSetBkColor(9 + 16); // only the four low bits count
    VgaSetColor(14);
    VgaMoveTo(100, 100);
    VgaClear();
    EXPECT_EQ(Pixels(9).size(), static_cast<size_t>(VgaW * VgaH));
    // the position went home with the clear
    VgaOutText("A");
    EXPECT_EQ(TestVgaText(Now(), 0, 0, 1, 14), "A");
}

TEST_F(Vga, TextAtColumnsAndTransparent)
{
    VgaSetBkColor(1);
    VgaClear();
    VgaSetColor(4);
    VgaMoveTo(0, 13);
    VgaLineTo(639, 13); // through the middle of the text row
    VgaSetColor(14);
    VgaMoveTo(3 * 8, 9);
    VgaOutText("Ab");
    VgaOutText("9"); // the position moved past "Ab"
    VgaOutTextXY(10 * 8, 9, "\xb3\xcd\xd8\xdb");
    VgaOutText("x"); // OutTextXY leaves the position alone
    EXPECT_EQ(TestVgaText(Now(), 0, 9, 10, 14), "   Ab9x   ");
    // only the glyphs' pixels are drawn: the line shows between them, the
    // background around them
    const char* cells = "   Ab9x   \xb3\xcd\xd8\xdb";
    for (int y = 9; y < 17; y++)
        for (int x = 0; x < 8 * 15; x++) {
            unsigned char ch = x < 8 * 14 ? cells[x / 8] : ' ';
            bool set = VgaFont[ch][y - 9] & (0x80 >> x % 8);
            ASSERT_EQ(VgaFb[y][x], set ? 14 : y == 13 ? 4 : 1) << x << "," << y;
        }
    // a text running off the edge is cut, not wrapped
    VgaOutTextXY(636, 0, "MM");
    EXPECT_EQ(VgaFb[0][0], 1);
}

TEST_F(Vga, Lines)
{
    struct Case {
        int x0, y0, x1, y1;
    } cases[] = {
        {10, 10, 40, 17},   // shallow
        {40, 17, 10, 10},   // the same, drawn backwards
        {100, 5, 104, 60},  // steep
        {200, 50, 180, 20}, // steep, up and to the left
        {300, 30, 330, 30}, // horizontal
        {300, 40, 300, 41}, // two pixels
        {5, 5, 5, 5},       // a point
        {0, 0, 639, 349},   // corner to corner
    };
    for (const Case& c : cases) {
        VgaClear();
        VgaSetColor(12);
        VgaMoveTo(c.x0, c.y0);
        VgaLineTo(c.x1, c.y1);
        auto px = Pixels(12);
        int dx = std::abs(c.x1 - c.x0), dy = std::abs(c.y1 - c.y0);
        // one pixel per step along the longer side, both ends included
        ASSERT_EQ(px.size(), static_cast<size_t>(std::max(dx, dy) + 1)) << c.x0 << "," << c.y0;
        EXPECT_EQ(VgaFb[c.y0][c.x0], 12);
        EXPECT_EQ(VgaFb[c.y1][c.x1], 12);
        for (auto [x, y] : px) {
            // each pixel lies within half a pixel of the true segment,
            // measured along the shorter side
            double d =
                dx >= dy ? (dx ? c.y0 + (double)(c.y1 - c.y0) * (x - c.x0) / (c.x1 - c.x0) - y : 0)
                         : c.x0 + (double)(c.x1 - c.x0) * (y - c.y0) / (c.y1 - c.y0) - x;
            EXPECT_LE(std::fabs(d), 0.5) << x << "," << y;
        }
        // the position moved to the end: the next segment starts there
        VgaLineTo(c.x1, c.y1);
        EXPECT_EQ(Pixels(12).size(), px.size());
    }
}

TEST_F(Vga, LinesOffTheScreenAreCut)
{
    VgaSetColor(2);
    VgaMoveTo(-100, 175);
    VgaLineTo(800, 175);
    VgaMoveTo(320, -1000000);
    VgaLineTo(320, 1000000);
    auto px = Pixels(2);
    EXPECT_EQ(px.size(), static_cast<size_t>(VgaW + VgaH - 1));
}

TEST_F(Vga, FramesShownOnlyAfterDrawing)
{
    VgaFlush();
    ASSERT_EQ(TestVgaFrames().size(), 1u); // the cleared picture
    VgaFlush();
    VgaSetColor(3); // no drawing: nothing new
    VgaMoveTo(5, 5);
    VgaFlush();
    EXPECT_EQ(TestVgaFrames().size(), 1u);
    VgaLineTo(6, 6);
    VgaFlush();
    ASSERT_EQ(TestVgaFrames().size(), 2u);
    EXPECT_EQ(TestVgaFrames()[1].px[6][6], 3);
    // the key wait presents what was drawn before it reads the key
    VgaOutTextXY(0, 0, "K");
    TestKeys("q");
    EXPECT_EQ(ConGetch(), 'q');
    EXPECT_EQ(TestVgaFrames().size(), 3u);

    VgaLeave();
    EXPECT_FALSE(VgaActive());
    EXPECT_EQ(TestVgaCloses(), 1);
    VgaLineTo(10, 10); // not in the mode: nothing
    EXPECT_EQ(VgaResult(), VgaErrNotActive);
    VgaFlush();
    EXPECT_EQ(TestVgaFrames().size(), 3u);
}

TEST_F(Vga, NoDisplay)
{
    VgaLeave();
    TestVgaNone();
    EXPECT_EQ(VgaEnter(), VgaErrNoDisplay);
    EXPECT_EQ(VgaResult(), VgaErrNoDisplay);
    EXPECT_FALSE(VgaActive());
    EXPECT_STREQ(VgaWhy(), "the tests have no display");
}

// How to get a picture is told only when no way to show one was found; a
// way that fails while showing (a full disk) keeps to its own reason.
TEST_F(Vga, HintOnlyWhenNoWayWasFound)
{
    EXPECT_STREQ(VgaHint(), "");
    VgaLeave();
    TestVgaNone();
    EXPECT_EQ(VgaEnter(), VgaErrNoDisplay);
    const std::string hint = VgaHint();
    for (const char* part : {"GLYTAB_VGA_PNG=DIR", "PNG pages", "sixel", "kitty"})
        EXPECT_NE(hint.find(part), std::string::npos) << part;
    EXPECT_LE(hint.size(), 80u); // a screen row
    TestVgaUse();
    ASSERT_EQ(VgaEnter(), VgaOk);
    EXPECT_STREQ(VgaHint(), ""); // gone with a way found
    VgaLeave();

    char dir[] = "/tmp/vgahintXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string part = std::string(dir) + "/.page-001.png.part";
    ASSERT_EQ(symlink("/dev/full", part.c_str()), 0);
    setenv("GLYTAB_VGA_PNG", dir, 1);
    VgaUsePresenter(&VgaPngPresenter);
    ASSERT_EQ(VgaEnter(), VgaOk);
    EXPECT_EQ(VgaFlush(), VgaErrShow);
    EXPECT_NE(VgaWhy()[0], '\0');
    EXPECT_STREQ(VgaHint(), "");
    VgaLeave();
    unsetenv("GLYTAB_VGA_PNG");
    unlink(part.c_str());
    rmdir(dir);
}

// The environment as the presenter choice reads it, put back afterwards.
class Env {
    std::vector<std::pair<std::string, std::string>> saved;
    std::vector<std::string> unset;

  public:
    void Set(const char* name, const char* value)
    {
        const char* old = getenv(name);
        if (old)
            saved.push_back({name, old});
        else
            unset.push_back(name);
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~Env()
    {
        for (auto& [n, v] : saved)
            setenv(n.c_str(), v.c_str(), 1);
        for (auto& n : unset)
            unsetenv(n.c_str());
    }
};

TEST(VgaPick, ByEnvironment)
{
    struct Case {
        const char* vga;
        const char* png;
        const char* want; // presenter name, nullptr none
    } cases[] = {
        {"png", nullptr, "png"},        {nullptr, "/tmp/x", "png"}, {"none", "/tmp/x", nullptr},
        {"teletype", nullptr, nullptr}, {"", "", nullptr},
    };
    for (const Case& c : cases) {
        Env env;
        env.Set("GLYTAB_VGA", c.vga);
        env.Set("GLYTAB_VGA_PNG", c.png);
        env.Set("DISPLAY", nullptr);
        env.Set("WAYLAND_DISPLAY", nullptr);
        const char* why = nullptr;
        const VgaPresenter* p = VgaPickPresenter(&why);
        if (c.want) {
            ASSERT_NE(p, nullptr) << c.vga;
            EXPECT_STREQ(p->name, c.want);
        } else {
            EXPECT_EQ(p, nullptr) << c.vga;
            ASSERT_NE(why, nullptr);
            EXPECT_NE(why[0], '\0');
        }
    }
}

std::string TempDir()
{
    char dir[] = "/tmp/vgapngXXXXXX";
    EXPECT_NE(mkdtemp(dir), nullptr);
    return dir;
}

std::vector<std::string> Files(const std::string& dir)
{
    std::vector<std::string> v;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (strcmp(e->d_name, ".") && strcmp(e->d_name, ".."))
                v.push_back(e->d_name);
        closedir(d);
    }
    std::sort(v.begin(), v.end());
    return v;
}

void RemoveAll(const std::string& dir)
{
    for (const std::string& f : Files(dir))
        unlink((dir + "/" + f).c_str());
    rmdir(dir.c_str());
}

TEST(VgaPng, PagesDecodeToTheFramebuffer)
{
    TestStart();
    std::string dir = TempDir();
    Env env;
    env.Set("GLYTAB_VGA", "png");
    env.Set("GLYTAB_VGA_PNG", dir.c_str());
    VgaUsePresenter(nullptr);
    ASSERT_EQ(VgaEnter(), VgaOk) << VgaWhy();
    // every colour, in bands, and a text
    for (int c = 0; c < 16; c++) {
        VgaSetColor(c);
        for (int y = c * 20; y < c * 20 + 20; y++) {
            VgaMoveTo(c, y);
            VgaLineTo(639 - c, y);
        }
    }
    VgaSetColor(15);
    VgaOutTextXY(1, 331, "Readings \xb3\xdb");
    TestFrame first;
    memcpy(first.px, VgaFb, sizeof first.px);
    VgaFlush();
    VgaFlush(); // nothing new: no page
    VgaSetBkColor(9);
    VgaClear();
    VgaFlush();
    VgaLeave();
    EXPECT_EQ(Files(dir), (std::vector<std::string>{"page-001.png", "page-002.png"}));

    std::vector<uint32_t> rgb;
    int w = 0, h = 0;
    ASSERT_TRUE(TestReadPng(dir + "/page-001.png", &rgb, &w, &h));
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 350);
    EXPECT_TRUE(rgb == TestVgaRgb(first.px));
    ASSERT_TRUE(TestReadPng(dir + "/page-002.png", &rgb, &w, &h));
    EXPECT_EQ(rgb, std::vector<uint32_t>(640 * 350, 0x5555FF));

    // entering again adds pages after those already there
    ASSERT_EQ(VgaEnter(), VgaOk);
    VgaFlush();
    VgaLeave();
    EXPECT_EQ(Files(dir).back(), "page-003.png");
    RemoveAll(dir);
    TestStop();
}

TEST(VgaPng, FolderThatCannotBeWritten)
{
    TestStart();
    std::string dir = TempDir();
    std::string file = dir + "/plain";
    fclose(fopen(file.c_str(), "w"));
    struct Case {
        std::string png;
        const char* why;
    } cases[] = {
        {file, "is not a folder"},
        {file + "/sub", "cannot make the page folder"},
        {"", "names no folder"},
    };
    VgaUsePresenter(&VgaPngPresenter);
    for (const Case& c : cases) {
        Env env;
        env.Set("GLYTAB_VGA_PNG", c.png.c_str());
        EXPECT_EQ(VgaEnter(), VgaErrNoDisplay) << c.png;
        EXPECT_NE(strstr(VgaWhy(), c.why), nullptr) << VgaWhy();
    }
    // a folder that is missing is made
    Env env;
    env.Set("GLYTAB_VGA_PNG", (dir + "/pages").c_str());
    ASSERT_EQ(VgaEnter(), VgaOk) << VgaWhy();
    VgaFlush();
    VgaLeave();
    EXPECT_EQ(Files(dir + "/pages"), std::vector<std::string>{"page-001.png"});
    RemoveAll(dir + "/pages");
    RemoveAll(dir);
    TestStop();
}

TEST(VgaPng, PageThatCannotBeWritten)
{
    struct Case {
        const char* name;
        void (*spoil)(const std::string& pages); // after the mode is entered
        const char* why;
    } cases[] = {
        {"disk full",
         [](const std::string& pages) {
             ASSERT_EQ(symlink("/dev/full", (pages + "/.page-001.png.part").c_str()), 0);
         },
         "cannot write page-001.png: No space left on device (in "},
        {"folder gone",
         [](const std::string& pages) {
             ASSERT_EQ(rename(pages.c_str(), (pages + ".old").c_str()), 0);
             fclose(fopen(pages.c_str(), "w"));
         },
         "cannot write page-001.png: Not a directory (in "},
    };
    for (const Case& c : cases) {
        TestStart();
        std::string dir = TempDir(), pages = dir + "/pages";
        Env env;
        env.Set("GLYTAB_VGA_PNG", pages.c_str());
        VgaUsePresenter(&VgaPngPresenter);
        ASSERT_EQ(VgaEnter(), VgaOk) << VgaWhy();
        c.spoil(pages);
        EXPECT_EQ(VgaFlush(), VgaErrShow) << c.name;
        EXPECT_EQ(VgaResult(), VgaErrShow) << c.name;
        EXPECT_EQ(std::string(VgaWhy()).rfind(c.why, 0), 0u) << VgaWhy();
        // no more frames are tried until the mode is left
        VgaOutText("x");
        EXPECT_EQ(VgaFlush(), VgaErrShow) << c.name;
        VgaLeave();
        EXPECT_FALSE(VgaActive());
        // nothing but what the test put there: no page, no half page
        std::vector<std::string> left = Files(pages);
        left.erase(std::remove(left.begin(), left.end(), ".page-001.png.part"), left.end());
        EXPECT_EQ(left, std::vector<std::string>{}) << c.name;
        EXPECT_EQ(Files(pages + ".old"), std::vector<std::string>{}) << c.name;
        unlink((pages + "/.page-001.png.part").c_str());
        unlink(pages.c_str());
        RemoveAll(pages);
        RemoveAll(pages + ".old");
        RemoveAll(dir);
        TestStop();
    }
}

} // namespace
