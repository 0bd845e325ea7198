// The screen graph on the tests' display: the metrics, the rows and the
// prompt of a page read back from the presented frames, the paging keys
// and their bells, the level marks and the reading line, and the text
// screen around bad lines, a missing display and Ctrl-C.
#include "graph/drawgraph.h"
#include "graph/graphtest.h"
#include "graph/recrow.h"
#include "graph/scale.h"
#include "graph/screengraph.h"
#include "graph/title.h"
#include "platform/console/console.h"
#include "platform/idle.h"
#include "platform/process.h"
#include "platform/vga/vga.h"
#include "base/exitprog.h"
#include "base/settings.h"
#include "support/testcon.h"
#include "support/testvga.h"
#include "ui/screen.h"
#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

const int Text = 14, Prompt = 12, Back = 9;

// n Regular readings a minute apart, distinct in their time.
std::vector<std::string> Regular(int n, int from = 100)
{
    std::vector<std::string> v;
    for (int k = 0; k < n; k++) {
        char t[32];
        snprintf(t, sizeof t, "%02d:%02d:00   ", 8 + k / 60, k % 60);
        char r[16];
        snprintf(r, sizeof r, "  %3d ", from + k % 50);
        v.push_back(Rec("03/30/96", t, r));
    }
    return v;
}

class Screen : public ::testing::Test {
  protected:
    void SetUp() override
    {
        TestStart();
        NoChoices();
        TestVgaUse();
        Settings.meter = 1;
        Settings.text = Text;
        Settings.prompttext = Prompt;
        Settings.background = Back;
        strcpy(TitleExp, "Readings of March");
    }
    void TearDown() override { TestStop(); }

    void Graph(const char* keys)
    {
        RunKeys([] { DrawGraph(GraphToScreen); }, keys);
    }
    // Keys with extended ones: 'U' 'D' 'u' 'd' stand for the arrows and
    // the page keys, others for themselves.
    void GraphKeys(const char* keys)
    {
        for (const char* k = keys; *k; k++)
            switch (*k) {
            case 'U': TestExt(KeyUp); break;
            case 'D': TestExt(KeyDown); break;
            case 'u': TestExt(KeyPgUp); break;
            case 'd': TestExt(KeyPgDn); break;
            default: TestKey(static_cast<unsigned char>(*k)); break;
            }
        Graph("");
    }

    static const TestFrame& Frame(int n) { return TestVgaFrames().at(n); }
    static int Frames() { return static_cast<int>(TestVgaFrames().size()); }

    // The texts of graph row i as the page draws it (its first 29
    // columns: where any row's text stands alone).
    static std::string RowText(int i)
    {
        int P;
        std::string s = i < 9 ? HeadRow(i) : RecordRow(SelList[i - 9], SelMaxComp, &P);
        s.resize(29, ' ');
        return s;
    }
    // The first row a frame shows, found from the texts of all its rows;
    // -1 when no first row gives that picture.
    static int ShownFrom(const TestFrame& f)
    {
        std::vector<std::string> seen;
        for (int y = 4; y < 329; y += 9)
            seen.push_back(TestVgaText(f, 0, y, 29, Text));
        for (int j = 0; j < SelCount + 9; j++) {
            bool all = true;
            for (int k = 0; k < 37 && all; k++)
                all = seen[k] == (j + k < SelCount + 9 ? RowText(j + k) : std::string(29, ' '));
            if (all)
                return j;
        }
        return -1;
    }
    static std::string PromptOf(const TestFrame& f)
    {
        std::string s = TestVgaText(f, 0, 340, 80, Prompt);
        return s.substr(0, s.find_last_not_of(' ') + 1);
    }
    // Pixels in text colour right of the label columns of the record rows
    // of a page from row j: the level marks and the reading line.
    static int GraphPixels(const TestFrame& f, int j = 0)
    {
        int n = 0;
        for (int y = 4 + 9 * std::max(0, 9 - j); y < 338; y++)
            for (int x = GraphScale.L * 8; x < VgaW; x++)
                n += f.px[y][x] == Text;
        return n;
    }
};

TEST_F(Screen, MetricsRowsAndPrompt)
{
    LoadDump(Regular(50));
    Graph("\x1b");
    const GraphMetricsRec& m = GraphMetrics;
    EXPECT_EQ(m.maxy, 349);
    EXPECT_EQ(m.rowh, 9);
    EXPECT_EQ(m.ymax, 329);
    EXPECT_EQ(m.pageStep, 36);
    EXPECT_EQ(m.halfRow, 4);
    EXPECT_EQ(m.halfCol, 4);
    ASSERT_EQ(Frames(), 1);
    const TestFrame& f = Frame(0);
    // 37 rows, y = 4 to 328, on the background; nothing below them but
    // the prompt at y = 340 in prompttext
    EXPECT_EQ(ShownFrom(f), 0);
    EXPECT_EQ(TestVgaText(f, 0, 328, 29, Text), RowText(36));
    for (int y = 337; y < 340; y++)
        for (int x = 0; x < VgaW; x++)
            ASSERT_EQ(f.px[y][x], Back) << x << "," << y;
    EXPECT_EQ(PromptOf(f), "(1 of 50) Press ESC or X to exit; Page Up/Down; Arrow Up/Down.");
    EXPECT_EQ(TestVgaCount(f, Prompt) + TestVgaCount(f, Text) + TestVgaCount(f, Back), VgaW * VgaH);
    // left on ESC: the text screen is back
    EXPECT_EQ(GraphActive, 0);
    EXPECT_FALSE(VgaActive());
    EXPECT_EQ(TestVgaCloses(), 1);
}

TEST_F(Screen, PagingKeysAndBells)
{
    LoadDump(Regular(50));
    // each key: the first row shown after it, whether it rang the bell
    // (a bell presents no new frame), and the prompt's first number
    struct Step {
        const char* keys;
        int j;
        bool bell;
        int first;
    } steps[] = {
        {"U", 0, true, 1},  // Up at j = 0
        {"u", 0, false, 1}, // Page Up on the first page: redrawn
        {"DDDDDDDDD", 9, false, 1},
        {"D", 10, false, 2},
        {"U", 9, false, 1},
        {"d", 45, false, 37},
        {"d", 45, true, 37}, // 45 + 36 >= 59: the last page
        {"DDDDDDDDDDDDD", 58, false, 50},
        {"D", 58, true, 50}, // the last row at the top
        {"u", 22, false, 14},
        {"u", 0, false, 1},
        {"Q", 36, false, 28}, // H I P Q: the arrows and pages
        {"P", 37, false, 29},
        {"H", 36, false, 28},
        {"I", 0, false, 1},
        {"a", 0, true, 1}, // any other key
        {"\r", 0, true, 1},
    };
    std::string keys;
    for (const Step& s : steps)
        keys += s.keys;
    // the frames presented and the bells heard at every key wait
    std::vector<std::pair<int, int>> seen;
    TestOnIdle([&] {
        if (seen.empty() || seen.back() != std::make_pair(Frames(), TestBells()))
            seen.push_back({Frames(), TestBells()});
    });
    GraphKeys((keys + "x").c_str());
    ASSERT_EQ(seen.front(), std::make_pair(1, 0));
    int at = 0, frame = 0, bells = 0;
    for (const Step& s : steps) {
        for (const char* k = s.keys; *k; k++) {
            bool last = !k[1];
            if (!last || !s.bell)
                frame++;
            else
                bells++;
        }
        ASSERT_LT(frame, Frames()) << s.keys;
        const TestFrame& f = Frame(frame);
        EXPECT_EQ(ShownFrom(f), s.j) << s.keys << " (step " << at << ")";
        char want[16];
        snprintf(want, sizeof want, "(%d of 50)", s.first);
        EXPECT_EQ(PromptOf(f).substr(0, strlen(want)), want) << s.keys;
        at++;
    }
    EXPECT_EQ(Frames(), frame + 1);
    EXPECT_EQ(TestBells(), bells);
    EXPECT_EQ(GraphActive, 0);
}

TEST_F(Screen, LeavingKeys)
{
    LoadDump(Regular(3));
    for (const char* k : {"\x1b", "X", "x"}) {
        TestVgaUse();
        Graph(k);
        EXPECT_EQ(Frames(), 1) << k;
        EXPECT_EQ(TestVgaCloses(), 1) << k;
        EXPECT_EQ(GraphActive, 0) << k;
    }
    EXPECT_EQ(TestBells(), 0);
}

// The letters whose codes the arrows and pages share page only in upper
// case: in lower case they ring, and x leaves as X does.
TEST_F(Screen, LowerCaseLettersAreNotPagingKeys)
{
    LoadDump(Regular(50));
    GraphKeys("qphix");
    EXPECT_EQ(Frames(), 1);
    EXPECT_EQ(TestBells(), 4);
    EXPECT_EQ(GraphActive, 0);
}

TEST_F(Screen, ReadingLine)
{
    Settings.line = ' '; // level marks out of the way
    struct Case {
        std::vector<std::string> recs;
        const char* keys;
        int from, to; // the rows joined (record numbers), -1 none
    } cases[] = {
        {{Rec("03/30/96", "08:00:00   ", "  100 ")}, "", -1, -1},
        {{Rec("03/30/96", "08:00:00   ", "  100 "), Rec("03/30/96", "08:01:00   ", "C 110 "),
          Rec("03/30/96", "08:02:00   ", "! 120 "), Rec("03/30/96", "08:03:00   ", "  150 ")},
         "",
         0,
         3},
        // the line starts again on every page: record 0 is above this one
        {{Rec("03/30/96", "08:00:00   ", "  100 "), Rec("03/30/96", "08:01:00   ", "   80 "),
          Rec("03/30/96", "08:02:00   ", "  150 ")},
         "DDDDDDDDDD",
         1,
         2},
    };
    for (const Case& c : cases) {
        LoadDump(c.recs);
        TestVgaUse();
        std::string keys = std::string(c.keys) + "x";
        GraphKeys(keys.c_str());
        const TestFrame& f = Frame(Frames() - 1);
        if (c.from < 0) {
            EXPECT_EQ(GraphPixels(f, ShownFrom(f)), 0);
            continue;
        }
        int j = ShownFrom(f), P0, P1;
        RecordRow(SelList[c.from], 0, &P0);
        RecordRow(SelList[c.to], 0, &P1);
        int x0 = P0 * 8 + 4, y0 = 4 + (c.from + 9 - j) * 9 + 4;
        int x1 = P1 * 8 + 4, y1 = 4 + (c.to + 9 - j) * 9 + 4;
        EXPECT_EQ(f.px[y0][x0], Text);
        EXPECT_EQ(f.px[y1][x1], Text);
        // one segment: a pixel for each row it crosses
        EXPECT_EQ(GraphPixels(f, j), std::max(std::abs(x1 - x0), y1 - y0) + 1) << c.keys;
    }
}

TEST_F(Screen, LevelMarks)
{
    Settings.line = 179;
    Settings.levelset = 1;
    struct Case {
        double gmin, gmax;
        bool minMarked, maxMarked;
    } cases[] = {
        {70, 110, true, true}, // gmin at the axis start: column L
        {0, 110, false, true}, // a level of 0 is never marked
        {70, 0, true, false},
        {0, 0, false, false},
    };
    for (const Case& c : cases) {
        Settings.gmin = c.gmin;
        Settings.gmax = c.gmax;
        // check solution rows only: no reading line
        LoadDump(
            {Rec("03/30/96", "08:00:00   ", "C 100 "), Rec("03/30/96", "08:01:00   ", "C 120 ")});
        TestVgaUse();
        Graph("x");
        const TestFrame& f = Frame(0);
        int marks = 0;
        for (int row = 0; row < 2; row++) {
            int y = 4 + (9 + row) * 9;
            if (c.minMarked) {
                EXPECT_EQ(GraphScale.colMin, GraphScale.L);
                EXPECT_TRUE(TestVgaHas(f, GraphScale.colMin * 8, y, 179, Text)) << c.gmin;
                marks++;
            }
            if (c.maxMarked) {
                EXPECT_TRUE(TestVgaHas(f, GraphScale.colMax * 8, y, 179, Text)) << c.gmax;
                marks++;
            }
        }
        int bits = 0;
        for (uint8_t r : VgaFont[179])
            bits += __builtin_popcount(r);
        EXPECT_EQ(GraphPixels(f), marks * bits) << c.gmin << " " << c.gmax;
    }
}

TEST_F(Screen, EmptySelection)
{
    LoadDump({});
    GraphKeys("dDx");
    ASSERT_EQ(Frames(), 2);
    EXPECT_EQ(ShownFrom(Frame(0)), 0);
    EXPECT_EQ(PromptOf(Frame(0)).substr(0, 9), "(1 of 0) ");
    EXPECT_EQ(ShownFrom(Frame(1)), 1);
    EXPECT_EQ(TestBells(), 1); // Page Down: nowhere to go
    for (int y = 4 + 9 * 9; y < 338; y++)
        for (int x = 0; x < VgaW; x++)
            ASSERT_EQ(Frame(0).px[y][x], Back);
}

TEST_F(Screen, BadLinesInTextMode)
{
    auto recs = Regular(3);
    recs.insert(recs.begin() + 1, "\"SAT\",\"03/30/96\",\"zz\" 0000");
    recs.push_back("garbage");
    struct Case {
        int opens; // the display's opens, -1 any
        const char* keys;
        int opensWanted;
        bool noVga; // the no-VGA message follows
    } cases[] = {
        {-1, "  ", 3, false},   // both bad lines answered, no graph
        {-1, "\x1b", 1, false}, // ESC ends at once
        {1, " ", 1, true},      // entering again fails
    };
    for (const Case& c : cases) {
        LoadDump(recs);
        TestVgaUse(c.opens);
        int shown = 0;
        bool textMode = true;
        TestOnIdle([&] {
            if (TestShows("Bad dump line:") || TestShows("requires high")) {
                shown++;
                textMode = textMode && !GraphActive && !VgaActive();
            }
        });
        TestKeysWhenShown("Bad dump line:", c.keys);
        if (c.noVga)
            TestKeysWhenShown("requires high resolution VGA", " ");
        Graph("");
        EXPECT_GT(shown, 0) << c.keys;
        EXPECT_TRUE(textMode) << c.keys;
        EXPECT_EQ(TestVgaOpens(), c.opensWanted) << c.keys;
        EXPECT_EQ(TestVgaCloses(), c.opensWanted) << c.keys;
        EXPECT_EQ(Frames(), 0) << c.keys; // the graph is not drawn
        EXPECT_EQ(GraphActive, 0);
    }
}

TEST_F(Screen, NoDisplay)
{
    LoadDump(Regular(3));
    TestVgaNone();
    TestKeysWhenShown("This display does not support that mode.", " ");
    std::string row10, row12;
    CatchRow(&row10, 10, "requires");
    Graph("");
    EXPECT_EQ(row10, "                   The graph function requires high resolution VGA.");
    EXPECT_EQ(GraphActive, 0);
}

// A display that refuses with the reason the case gives.
const char* Refusal = "";
int OpenRefused(const char** why)
{
    *why = Refusal;
    return -1;
}
const VgaPresenter Refusing = {"refusing", OpenRefused, nullptr, nullptr, nullptr, nullptr};

TEST_F(Screen, NoDisplayTellsWhy)
{
    const std::string longWhy = "SDL2 is not installed (libSDL2-2.0.so.0: cannot open shared "
                                "object file: No such file or directory)";
    struct Case {
        int cols;
        std::string why;
        std::string row14;
    } cases[] = {
        {80, "the tests have no display", std::string(27, ' ') + "the tests have no display"},
        {80, std::string(80, 'w'), std::string(80, 'w')},
        {80, longWhy, longWhy.substr(0, 77) + "..."},
        {70, longWhy, longWhy.substr(0, 67) + "..."},
    };
    for (const Case& c : cases) {
        TestStart(25, c.cols);
        NoChoices();
        LoadDump(Regular(3));
        Refusal = c.why.c_str();
        VgaUsePresenter(&Refusing);
        std::string rows[4];
        TestOnIdle([&] {
            if (rows[0].empty() && TestShows("does not support"))
                for (int k = 0; k < 4; k++)
                    rows[k] = TestRowTrim(10 + 2 * k);
        });
        TestKeys(" ");
        DrawGraph(GraphToScreen);
        EXPECT_EQ(TestKeysLeft(), 0);
        // the message's own rows as they always were, the reason below
        EXPECT_EQ(rows[0],
                  std::string(19, ' ') + "The graph function requires high resolution VGA.");
        EXPECT_EQ(rows[1], std::string(19, ' ') + "This display does not support that mode.");
        EXPECT_EQ(rows[2], c.row14) << c.cols;
        EXPECT_EQ(rows[3], "");
        EXPECT_EQ(TestRowTrim(25).substr(0, 26), "Press any key to continue.");
    }
}

// Below the reason, how to get a picture when there was no way at all,
// cut to the screen's width as the reason is; a way that failed while
// showing (a full disk) has its reason alone.
TEST_F(Screen, NoDisplaySaysHowToGetAPicture)
{
    const std::string hint =
        "Set GLYTAB_VGA_PNG=DIR for PNG pages, or use a sixel or kitty graphics terminal";
    struct Case {
        int cols;
        bool diskFull;
        std::string row15;
    } cases[] = {
        {80, false, hint},
        {60, false, hint.substr(0, 57) + "..."},
        {80, true, ""},
    };
    for (const Case& c : cases) {
        TestStart(25, c.cols);
        NoChoices();
        LoadDump(Regular(3));
        char dir[] = "/tmp/screenhintXXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        std::string part = std::string(dir) + "/.page-001.png.part";
        if (c.diskFull) {
            ASSERT_EQ(symlink("/dev/full", part.c_str()), 0);
            setenv("GLYTAB_VGA_PNG", dir, 1);
            VgaUsePresenter(&VgaPngPresenter);
        } else {
            TestVgaNone();
        }
        std::string rows[3];
        TestOnIdle([&] {
            if (rows[0].empty() && TestShows("does not support"))
                for (int k = 0; k < 3; k++)
                    rows[k] = TestRowTrim(14 + k);
        });
        TestKeys(" ");
        DrawGraph(GraphToScreen);
        unsetenv("GLYTAB_VGA_PNG");
        unlink(part.c_str());
        rmdir(dir);
        SCOPED_TRACE(std::to_string(c.cols) + (c.diskFull ? " disk full" : ""));
        EXPECT_NE(rows[0], ""); // the reason, as before
        EXPECT_EQ(rows[1], c.row15.empty()
                               ? ""
                               : std::string(CenterCol(c.row15.c_str()) - 1, ' ') + c.row15);
        EXPECT_EQ(rows[2], "");
    }
}

TEST_F(Screen, PageNotWrittenLeavesTheMode)
{
    LoadDump(Regular(3));
    char dir[] = "/tmp/screenpngXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string part = std::string(dir) + "/.page-001.png.part";
    ASSERT_EQ(symlink("/dev/full", part.c_str()), 0); // the disk is full
    setenv("GLYTAB_VGA_PNG", dir, 1);
    VgaUsePresenter(&VgaPngPresenter);
    std::string row14;
    CatchRow(&row14, 14, "does not support that mode");
    Graph(" ");
    unsetenv("GLYTAB_VGA_PNG");
    const std::string why =
        std::string("cannot write page-001.png: No space left on device (in ") + dir + ")";
    EXPECT_EQ(row14, std::string(CenterCol(why.c_str()) - 1, ' ') + why);
    EXPECT_EQ(TestKeysLeft(), 0);
    EXPECT_EQ(GraphActive, 0);
    EXPECT_FALSE(VgaActive());
    EXPECT_EQ(access(part.c_str(), F_OK), -1); // no half page left
    EXPECT_EQ(rmdir(dir), 0);                  // nor any other
}

TEST_F(Screen, BreakWhileShownLeavesTheMode)
{
    LoadDump(Regular(3));
    BrkInstall(BrkHandler);
    TestOnIdle([] {
        if (Frames() > 0)
            BrkRaise();
    });
    int status = -1;
    try {
        DrawGraph(GraphToScreen);
    } catch (const ProgExit& e) {
        status = e.status;
    }
    EXPECT_EQ(status, 1);
    EXPECT_EQ(GraphActive, 0);
    EXPECT_FALSE(VgaActive());
    EXPECT_EQ(TestVgaCloses(), 1);
}

} // namespace
