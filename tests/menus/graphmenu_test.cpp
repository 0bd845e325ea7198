// The graph menu on the test console.
#include "graph/graphtest.h"
#include "menus/graphmenu.h"
#include "graph/title.h"
#include "platform/dosfile.h"
#include "shell/cfkeys.h"
#include "base/settings.h"
#include "support/testcon.h"
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace {

// Runs the real graph menu against scripted keys and checks the rows it leaves on the test
// console. The fixture loads three records whose dates and times differ in form, 24-hour and
// AM/PM, so the skip tests have something to match. Run ends its keys with ESC so that GraphMenu
// returns; keys that must wait for a message are queued beforehand and followed by Run("").
// Leaving the menu resets the choices in use but not the screen, so rows are checked after the
// exit, while settings carry over from one Run to the next within a test.
class Menu : public ::testing::Test {
  protected:
    void SetUp() override
    {
        TestStart();
        NoChoices();
        LoadDump({Rec("03/30/96", "08:25:00   ", "  100 "),
                  Rec("03/30/96", "12:00:00   ", "  150 ", 5),
                  Rec(" 1/05/96", " 8:35:00 AM", "  120 ", 2)});
    }
    void TearDown() override { TestStop(); }
    // Runs the menu with the keys, then ESC; the screen is the last menu.
    void Run(const char* keys) { RunKeys(GraphMenu, (std::string(keys) + "\x1b").c_str()); }
};

TEST_F(Menu, Screen)
{
    Settings.meter = 1;
    Run("");
    const char* rows[] = {
        " One Touch 2",
        "",
        "",
        "",
        "",
        "       A - skip After date and time",
        "       D - Disable event, group, ignore, range, and skip filters",
        "       E - define Event to graph",
        "       F - write graph to File",
        "       G - define Group of events",
        "       I - Ignore events:",
        "       R - select records to graph by time Range",
        "",
        "       S - draw graph on Screen",
        "       T - change graph Title from:",
        "",
        "       U - skip Until date and time",
        "       X - eXit",
    };
    // The empty strings matter as much as the texts: they show that no range, title or other
    // choice prints anything while none is set.
    for (int r = 1; r <= 18; r++)
        EXPECT_EQ(TestRowTrim(r), rows[r - 1]) << r;
    EXPECT_EQ(TestRowTrim(25), "Press ESC to exit.");
}

TEST_F(Menu, ChoiceLines)
{
    // The same kind of filter reads differently by meter: model 1 shows the event as hex and
    // decimal, 0xa (10), model 2 by its name with the number behind it.
    struct Case {
        int meter;
        int event;
        const char* eLine;
    } cases[] = {
        {1, 10, "E - graph only 0xa (10) Events"},
        {2, 2, "E - graph only Pre Breakfast (PB) Events [0x2 (2)]"},
    };
    for (const Case& c : cases) {
        Settings.meter = static_cast<int16_t>(c.meter);
        CurEvent = c.event;
        // Set again in each pass because leaving the menu restores the configured ignores, here
        // none. The menu lists them in hex, so 12 appears as "c".
        Settings.IgnoreList[3] = Settings.IgnoreList[12] = 1;
        free(Settings.EvtGroups[1].members);
        // Taken with malloc because the list is released with free, as the line above does on the
        // second pass.
        Settings.EvtGroups[1].members = static_cast<EvtNode*>(malloc(sizeof(EvtNode)));
        *Settings.EvtGroups[1].members = EvtNode{7, nullptr};
        CurGroup = 1;
        free(Settings.Ranges[1].text);
        // Bounds are minutes after midnight: 10pm is 22 * 60 = 1320 and 6am is 6 * 60 = 360. The
        // start is greater than the end because the range crosses midnight.
        Settings.Ranges[1] = TimeRange{strdup("10pm-6am"), nullptr, 1320, 360};
        // CurRange counts from one, so 2 selects Ranges[1], and 0 means no range. CurGroup is the
        // index itself and needs -1 for none.
        CurRange = 2;
        SetSkip(SkipAfter, " 1/05", " 8:3");
        SetSkip(SkipUntil, "03/30", "");
        TestKeys("\x1b");
        GraphMenu();
        EXPECT_EQ(TestRowTrim(6), "       A - skip After \" 1/05\",\" 8:3\"");
        EXPECT_EQ(TestRowTrim(8), std::string("       ") + c.eLine);
        EXPECT_EQ(TestRowTrim(10), "       G - graph Group of events: 7");
        EXPECT_EQ(TestRowTrim(11), "       I - Ignore events: 3 c");
        EXPECT_EQ(TestRowTrim(13), "         \"10pm-6am\"");
        EXPECT_EQ(TestRowTrim(17), "       U - skip Until \"03/30\",\"\"");
        // leaving reset every choice and restored the configured ignores
        EXPECT_EQ(CurEvent, 0);
        EXPECT_EQ(CurGroup, -1);
        EXPECT_EQ(CurRange, 0);
        EXPECT_FALSE(SkipAfter.active || SkipUntil.active);
        EXPECT_EQ(Settings.IgnoreList[3], 0);
    }
}

TEST_F(Menu, DisableAndTitleRules)
{
    // Configured through the option handlers, not written to IgnoreList directly, so that the menu
    // has values to restore when it is left.
    ASSERT_EQ(CfIgnore("ignore=3 4", "3 4"), 1);
    ASSERT_EQ(CfGraphTitle("graphtitle=Configured", "Configured"), 1);
    Settings.meter = 1;
    // put a filter, a group, a range in use through their menus' keys
    Settings.EvtTitle[5] = strdup("Five");
    CfEvtgrp("evtgrp=1 2,Grp", "1 2,Grp");
    CfRange("range=7-9,Morning", "7-9,Morning");
    // Each group of keys opens a submenu, picks an entry and leaves with x. Event, group and range
    // all have a title here; the range's, picked last, is the one shown.
    Run("e5x"
        "g0x"
        "r1x");
    EXPECT_EQ(TestRowTrim(11), "       I - Ignore events:"); // the group cleared them
    EXPECT_EQ(TestRowTrim(16), "         \"Morning\"");

    // The choices are made again because the previous Run dropped them on leaving. D then clears
    // them all within one visit, and the title falls back to the configured one.
    Run("e5x"
        "g0x"
        "r1x"
        "d");
    EXPECT_EQ(TestRowTrim(8), "       E - define Event to graph");
    EXPECT_EQ(TestRowTrim(10), "       G - define Group of events");
    EXPECT_EQ(TestRowTrim(11), "       I - Ignore events:");
    EXPECT_EQ(TestRowTrim(13), "");
    EXPECT_EQ(TestRowTrim(16), "         \"Configured\"");

    // leaving brings the configured ignores back
    Run("");
    EXPECT_EQ(TestRowTrim(11), "       I - Ignore events: 3 4");
    Run("ie\x1b"); // the ignore menu's E; ESC leaves it
    EXPECT_EQ(TestRowTrim(11), "       I - Ignore events:");
    Run("");
    EXPECT_EQ(TestRowTrim(11), "       I - Ignore events: 3 4");

    // the dump file's title comes before the configured one
    strcpy(Settings.DumpTitle, "From the file");
    Run("t\x1b");
    EXPECT_EQ(TestRowTrim(16), "         \"From the file\"");
}

TEST_F(Menu, TitleKey)
{
    // The key \x15 empties the offered answer, so what follows replaces the old title instead of
    // extending it. In a title "$$" stands for one "$", so "New $$1" is stored as typed but shown
    // as "New $1". An unknown macro is stored too, and only the shown line turns into an error.
    struct Case {
        const char* cfTitle; // nullptr: none configured
        const char* keys;
        const char* title; // GraphTitle afterwards
        const char* line;  // row 16
    } cases[] = {
        {nullptr, "t\x1b", "Old", "\"Old\""},
        {nullptr, "t\x15\r", "Old", "\"Old\""}, // empty answer: reset, nothing to reset to
        {"Cf", "t\x1b", "Cf", "\"Cf\""},
        {nullptr, "t\x15New $$1\r", "New $$1", "\"New $1\""},
        {nullptr, "t\x15$zz\r", "$zz", "Error: unrecognized title macro, starting at \"$zz\""},
        {nullptr,
         "t\x15\r"
         "t\x15x\r",
         "x", "\"x\""},
    };
    for (const Case& c : cases) {
        free(Settings.CfTitle);
        Settings.CfTitle = c.cfTitle ? strdup(c.cfTitle) : nullptr;
        // Put back for each case, since an accepted answer changes it and the reset cases must
        // show that "Old" survives.
        strcpy(Settings.GraphTitle, "Old");
        Run(c.keys);
        EXPECT_STREQ(Settings.GraphTitle, c.title) << c.keys;
        EXPECT_EQ(TestRowTrim(16), std::string("         ") + c.line) << c.keys;
    }
    // an empty title: empty line, empty expansion for the graph
    strcpy(TitleExp, "stale");
    Settings.GraphTitle[0] = '\0';
    Run("");
    EXPECT_EQ(TestRowTrim(16), "");
    EXPECT_STREQ(TitleExp, "");
    // a title of 66 characters can be edited
    std::string t66(66, 'a');
    strcpy(Settings.GraphTitle, t66.c_str());
    // Backspace takes off the last of the 66 characters and z fills the place again, so the result
    // is 65 a's and a z, still at full length.
    Run("t\x08z\r");
    EXPECT_EQ(Settings.GraphTitle, std::string(65, 'a') + "z");
}

TEST_F(Menu, SkipKeys)
{
    // The answers are shorter than the record's fields: "1/05" is padded to " 1/05" and "8:3" to "
    // 8:3", which match the start of " 1/05/96" and " 8:35:00 AM". The bound is set once the
    // question about the matching record is answered.
    TestKeys("a1/05\r8:3\r");
    TestKeysWhenShown("This record has matching", " ");
    TestKeys("u03/30\r08:25\r");
    TestKeysWhenShown("This record has matching", " ");
    // abandoned: the bound stays as it was
    TestKeys("u03/30\r08:25\r");
    TestKeysWhenShown("This record has matching", "\x1b\x1b");
    Run("");
    EXPECT_EQ(TestRowTrim(6), "       A - skip After \" 1/05\",\" 8:3\"");
    EXPECT_EQ(TestRowTrim(17), "       U - skip Until \"03/30\",\"08:25\"");
}

TEST_F(Menu, OtherKeys)
{
    Run("q");
    EXPECT_EQ(TestBells(), 1);
    // The test console has no graphics mode, so S ends in a message; a key must bring the menu
    // back.
    TestKeys("s");
    TestKeysWhenShown("requires high resolution VGA", " ");
    Run("");
    EXPECT_TRUE(TestShows("X - eXit"));
}

TEST_F(Menu, WriteToFile)
{
    // names are DOS names: work in a folder of our own
    char dir[] = "/tmp/gtXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    // With a null buffer getcwd allocates the path itself, hence the free at the end.
    char* old = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(dir), 0);
    CfPrinter("printer", "epson");
    strcpy(Settings.graphname, "glytab.grf");

    // ESC at the name keeps graphname
    Run("f\x15xyz\x1b");
    EXPECT_STREQ(Settings.graphname, "glytab.grf");
    // a name ChkFName refuses
    TestKeys("f\x15toolongname.grf\r");
    TestKeysWhenShown("more than 8", " ");
    Run("");
    EXPECT_FALSE(DosExists("toolongname.grf"));

    // The name is well formed but its folder does not exist, so the failure comes from opening the
    // file. graphname must change only after a successful open.
    TestKeys("f\x15nodir/menu.grf\r");
    TestKeysWhenShown("Can't open nodir/menu.grf", " ");
    Run("");
    EXPECT_STREQ(Settings.graphname, "glytab.grf");

    Run("f\x15menu.grf\r");
    EXPECT_STREQ(Settings.graphname, "menu.grf");
    // Kept for comparison: after the overwrite below the file must have this size again, not the 4
    // bytes of "keep".
    long size = DosSize("menu.grf");
    EXPECT_GT(size, 100);

    // an existing file: ESC at the question leaves it, any key overwrites
    {
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before the menu looks at it.
        std::ofstream("menu.grf") << "keep";
    }
    // Enter accepts the offered name, which is now menu.grf because the successful write made it
    // the setting.
    TestKeys("f\r");
    TestKeysWhenShown("exists.", "\x1b");
    Run("");
    EXPECT_EQ(DosSize("menu.grf"), 4);
    TestKeys("f\r");
    TestKeysWhenShown("exists.", " ");
    Run("");
    EXPECT_EQ(DosSize("menu.grf"), size);
    // rmdir removes only an empty folder, so the file goes first.
    unlink("menu.grf");
    ASSERT_EQ(chdir(old), 0);
    free(old);
    rmdir(dir);
}

} // namespace
