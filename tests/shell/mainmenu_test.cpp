// The main menu, the meter-type cycle, the program name and ExitProg.
#include "platform/console.h"
#include "platform/idle.h"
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
    EXPECT_EQ(ChkProfile(1), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "glytab: the Profile meter requires an 8 bit frame size\n"
              "glytab: the Profile meter requires \"none\" parity\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(ChkProfile(0), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    InitSettings();
}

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
    SetVersionCol();
    TestKeysWhenShown("Version", "x");
    std::string row4;
    TestOnIdle([&] { row4 = TestRowTrim(4); });
    EXPECT_EQ(RunMenu(), 0);
    // row 3's fixed text runs past the edge into columns 1-5 of row 4
    EXPECT_EQ(row4, "tionsVersion 2.03, February 3, 2000");
}

TEST_F(MainMenu, MeterTypeCycle)
{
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
        TestStart();
        SetVersionCol();
    }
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
    TestKeysWhenShown("One Touch 2", "x");
    EXPECT_EQ(RunMenu(), 0);
    EXPECT_EQ(row1, " One Touch 2");
}

TEST_F(MainMenu, UnknownAndExtendedKeysRing)
{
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
