// The main menu, the meter-type cycle, the program name and ExitProg.
#include "platform/console/console.h"
#include "platform/idle.h"
#include "platform/console/memconsole.h"
#include "platform/process.h"
#include "base/exitprog.h"
#include "shell/mainmenu.h"
#include "base/progname.h"
#include "base/settings.h"
#include "support/testcon.h"
#include "ui/screen.h"
#include <cstring>
#include <gtest/gtest.h>

namespace {

// The ProgExit thrown on exit becomes a plain status the tests can compare. -1 stands for a loop
// that returned without any exit, which none of the tests expects.
int RunMenu()
{
    try {
        MainMenuLoop();
    } catch (const ProgExit& e) {
        return e.status;
    }
    return -1;
}

TEST(ProgName, FromThePath)
{
    struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"A:/UTIL/GLYTAB.EXE", "GLYTAB.EXE"},
        {"C:\\BIN\\GLYTAB.EXE", "BIN\\GLYTAB.EXE"},
        {"GLYTAB", "GLYTAB"},
        {"/usr/local/bin/glytab", "glytab"},
    };
    for (auto& c : cases)
        EXPECT_STREQ(DeriveProgName(c.path), c.name) << c.path;
}

TEST(ChkProfile, ChecksAndMessages)
{
    InitSettings();
    EXPECT_EQ(ChkProfile(0), 0);
    EXPECT_EQ(ChkProfile(1), 0);
    Settings.framesize = 7;
    Settings.parity = 1;
    ProgName = "glytab";
    testing::internal::CaptureStderr();
    // The result is a flag and not a count: the frame size and the parity both conflict here, two
    // messages come out, and the value is still 1. An argument of 0 gives the same result without
    // the messages.
    EXPECT_EQ(ChkProfile(1), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "glytab: the Profile meter requires an 8 bit frame size\n"
              "glytab: the Profile meter requires \"none\" parity\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(ChkProfile(0), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Settings is one global shared by the tests, so the bad frame size and parity must not stay
    // behind.
    InitSettings();
}

// Each test gets a fresh screen and its own heap copy of the version text. SetVersionCol comes
// last because the column depends on both the text and the screen width; a test that starts
// another screen size has to call it again.
struct MainMenu : ::testing::Test {
    void SetUp() override
    {
        TestStart();
        VersionText = strdup("Version 2.03, February 3, 2000");
        SetVersionCol();
    }
    void TearDown() override
    {
        TestStop();
        free(VersionText);
        VersionText = nullptr;
    }
};

TEST_F(MainMenu, DrawsEveryRowAndEscEndsWithZero)
{
    std::string screen;
    // The hook copies the screen while the menu waits for a key, so the comparison does not depend
    // on what the exit leaves of it.
    TestOnIdle([&] { screen = TestScreen(); });
    TestKeysWhenShown("Zero the meter", "\x1b");
    EXPECT_EQ(RunMenu(), 0);
    EXPECT_EQ(screen, "\n"
                      "               GLYTAB: LifeScan One Touch(R) II and Profile(TM)\n"
                      "                         Meter Communications Interface\n"
                      "                         Version 2.03, February 3, 2000\n"
                      "\n\n\n\n"
                      "                 C - inspect/change Communications parameters\n"
                      "                 D - Dump memory\n"
                      "                 M - change Meter type\n"
                      "                 S - inspect/display meter Status\n"
                      "                 T - read/set date and Time\n"
                      "                 X - eXit\n"
                      "                 Z - Zero the meter datalog\n"
                      "\n\n\n\n\n\n\n\n\n"
                      "Press ESC to exit.");
}

TEST_F(MainMenu, VersionIsCentredOnANarrowScreen)
{
    TestStart(25, 40);
    // Worked out anew for 40 columns: the text has 30 characters, so it starts in column (40 - 30)
    // / 2 + 1 = 6. It overwrites the wrapped tail of row 3 from there on, and only "tions" in
    // columns 1-5 is left.
    SetVersionCol();
    TestKeysWhenShown("Version", "x");
    std::string row4;
    TestOnIdle([&] { row4 = TestRowTrim(4); });
    EXPECT_EQ(RunMenu(), 0);
    // row 3's fixed text runs past the edge into columns 1-5 of row 4
    EXPECT_EQ(row4, "tionsVersion 2.03, February 3, 2000");
}

// A window resized at the main menu: the menu is drawn again at once in
// the new size, its version line centred in the new width, before any key.
TEST_F(MainMenu, DrawnAgainWhenTheWindowChangesSize)
{
    const std::string version = "Version 2.03, February 3, 2000";
    struct {
        int rows, cols;     // at the start
        int toRows, toCols; // at the menu
        int mode;
        // Counted from 1, for the 30 characters of the version: 80 columns give 26, 70 give 21 and
        // 60 give 16. The 100 column window still gives 26, as the menu keeps to 80 columns there.
        int versionCol;
    } cases[] = {
        {20, 70, 25, 80, ModeC80, 26},
        {20, 70, 30, 100, ModeC80, 26}, // mode 3 is 80x25 in a larger window
        {25, 80, 20, 70, ModeHost, 21},
        {20, 70, 18, 60, ModeHost, 16},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + "x" + std::to_string(c.cols) + " to " +
                     std::to_string(c.toRows) + "x" + std::to_string(c.toCols));
        TestStart(c.rows, c.cols);
        SetVersionCol();
        bool resized = false;
        TestOnIdle([&] {
            // The hook can run again while the menu waits; without the flag the window would be
            // resized each time.
            if (!resized)
                MemConResize(c.toRows, c.toCols);
            resized = true;
        });
        // No key is queued, so nothing ends the loop; the run has to stop with the menu waiting,
        // already redrawn.
        EXPECT_TRUE(TestRunUntilStall([] { MainMenuLoop(); }));
        ConState st;
        ConGetState(&st);
        EXPECT_EQ(st.mode, c.mode);
        // In ModeC80 the screen has 25 rows even when the window has 30, so the last line is
        // looked for on row 25.
        int height = c.mode == ModeC80 ? 25 : c.toRows;
        EXPECT_EQ(st.height, height);
        EXPECT_EQ(TestRowTrim(4), std::string((size_t)c.versionCol - 1, ' ') + version);
        EXPECT_EQ(TestRowTrim(11), "                 M - change Meter type");
        EXPECT_EQ(TestRowTrim(height), "Press ESC to exit.");
    }
}

TEST_F(MainMenu, MeterTypeCycle)
{
    // The cycle runs 0, 1, 2, 0. With baudrate 1 it leaves out 2, the Profile, which requires 9600
    // baud: "mm" goes 0, 1, 0 and "mmm" ends on 1.
    struct {
        int baudrate;
        const char* keys;
        int meter;
    } cases[] = {
        {0, "m", 1}, {0, "mm", 2}, {0, "mmm", 0}, {1, "mm", 0}, {1, "mmm", 1},
    };
    for (auto& c : cases) {
        Settings.meter = 0;
        Settings.baudrate = (int16_t)c.baudrate;
        TestKeys(c.keys);
        TestKeys("X");
        int meterShown = -1;
        TestOnIdle([&] { meterShown = Settings.meter; });
        EXPECT_EQ(RunMenu(), 0);
        EXPECT_EQ(Settings.meter, c.meter) << c.keys << " at " << BaudTab[c.baudrate];
        // The exit ended the previous run, so the next case needs a new screen and version column.
        TestStart();
        SetVersionCol();
    }
    // The last case left baudrate at 1, so this starts from a meter the cycle would not choose at
    // that rate; one key still leads on to 0.
    Settings.meter = 2;
    TestKeys("mX");
    RunMenu();
    EXPECT_EQ(Settings.meter, 0);
}

TEST_F(MainMenu, MeterTypeShowsOnRowOne)
{
    Settings.meter = 0;
    std::string row1;
    TestOnIdle([&] { row1 = TestRowTrim(1); });
    TestKeys("m");
    // The x waits until the new name is on the screen, which gives the hook a redrawn row 1 to
    // copy before the exit.
    TestKeysWhenShown("One Touch 2", "x");
    EXPECT_EQ(RunMenu(), 0);
    EXPECT_EQ(row1, " One Touch 2");
}

TEST_F(MainMenu, UnknownAndExtendedKeysRing)
{
    // Only the difference is checked, so earlier rings do not matter. F1, q and the up key ring
    // once each; x does not.
    int before = TestBells();
    TestExt(KeyF1);
    TestKeys("q");
    TestExt(KeyUp);
    TestKeys("x");
    EXPECT_EQ(RunMenu(), 0);
    EXPECT_EQ(TestBells() - before, 3);
}

TEST_F(MainMenu, BreakEndsWithOne)
{
    BrkInstall(BrkHandler);
    // The break arrives while the menu waits, with no key queued, so the status of 1 can come only
    // from the handler.
    TestOnIdle([] { BrkRaise(); });
    EXPECT_EQ(RunMenu(), 1);
    EXPECT_FALSE(ConIsOpen());
    BrkInstall(nullptr);
}

TEST_F(MainMenu, ExitRestoresTheSavedAttributeAndNotes)
{
    SavedAttr = 0x07;
    testing::internal::CaptureStderr();
    try {
        ExitProgMsg(1, "glytab: %s\n", "no space for the group");
    } catch (const ProgExit& e) {
        EXPECT_EQ(e.status, 1);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "glytab: no space for the group\n");
    EXPECT_FALSE(ConIsOpen());
}

} // namespace
