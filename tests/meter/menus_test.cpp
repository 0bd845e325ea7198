// The meter screens against the simulated meter, both models: the clock
// menu, status inspection, status changes and zeroing the datalog.
#include "fixture.h"
#include "meter/clock.h"
#include "meter/detect.h"
#include "meter/exchange.h"
#include "meter/zero.h"
#include "meter/status.h"
#include "platform/clock.h"
#include "platform/console/console.h"
#include "base/settings.h"
#include "support/simline.h"
#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Drives the meter screens with queued keys against a simulated meter and then checks the
// simulator's command log and settings, the status record, the bell count and the screen rows. A
// menu call runs its own key loop, so the keys and idle hooks it needs are set up before the call.
// Keys meant for a later screen are tied to a text on that screen. Attach has to come before any
// use of sim, which is null until then. The last test uses a scripted peer instead, to choose the
// exact reply.
struct SimTest : ::testing::Test {
    MeterSim* sim = nullptr;
    void Attach(int model) { sim = SimAttach(0, model); }
    void SetUp() override { MeterTestStart(); }
    void TearDown() override
    {
        SimDetachAll();
        MeterTestStop();
    }
    // Compares whole commands: "DMSB1" in the log does not satisfy a search for "DMSB".
    bool Sent(const std::string& cmd) const
    {
        return std::find(sim->cmdLog.begin(), sim->cmdLog.end(), cmd) != sim->cmdLog.end();
    }
    int Count(const std::string& cmd) const
    {
        return (int)std::count(sim->cmdLog.begin(), sim->cmdLog.end(), cmd);
    }
};

// Keys pressed one at a time on a status screen: each is released only
// while that screen is up, so the meter waits in between (which poll the
// keyboard for ESC) do not take them. Neighbours get different gate texts
// so that they are not released together.
void StatusKeys(const char* keys)
{
    // The counter is static so that the alternation carries on from one call to the next:
    // StatusKeys("C") followed by StatusKeys("B") still gives the two keys different gates, even
    // though each call passes one key.
    static const char* const gates[2] = {"B - Beeper status:", "U - glucose Units:"};
    static int n = 0;
    for (const char* p = keys; *p; p++) {
        char k[2] = {*p, 0};
        TestKeysWhenShown(gates[n++ % 2], k);
    }
}

// Leaves a status screen and the status menu.
void LeaveStatus()
{
    // Two screens are left in turn. The second gate includes the "I - " of the menu line, because
    // "Inspect meter status" by itself is also the title of the inspect screen.
    StatusKeys("x");
    TestKeysWhenShown("I - Inspect meter status", "x");
}

// col counts from 1. The size test keeps substr from throwing when the trimmed row ends before
// col; such a row gives "".
std::string RowFrom(int row, int col)
{
    std::string r = TestRowTrim(row);
    return r.size() >= (size_t)col ? r.substr(col - 1) : "";
}

} // namespace

// ---------------------------------------------------------------- clock

class ClockTest : public SimTest, public ::testing::WithParamInterface<int> {};

// Runs for both models, with only R in the queue.
TEST_P(ClockTest, ReadShowsTheReplyWithoutQuotes)
{
    Attach(GetParam());
    TestKeys("R");
    // The script has no key for the closing prompt, so the run stops there with the reply still on
    // the screen for the row checks.
    EXPECT_TRUE(RunUntilStall(DateTimeMenu));
    EXPECT_EQ(sim->cmdLog.back(), "DMF");
    EXPECT_EQ(RowFrom(12, 22).substr(0, 23), " SAT,03/30/96, 8:30:00 ");
    EXPECT_EQ(TestRowTrim(25), "Press any key to exit.");
    // The test itself never sets Settings.meter, so this shows that reading the clock recorded the
    // attached model.
    EXPECT_EQ(Settings.meter, GetParam());
}

// The entry is typed without leading zeros or seconds; the command must carry both, so "1/5/96
// 8:05" goes out as "01/05/96 08:05:00".
TEST_P(ClockTest, SetSendsTheEntryAndReturnsToTheMenu)
{
    Attach(GetParam());
    TestKeys("S1/5/96 8:05\r");
    TestKeysWhenShown("R - Read date and time", "x");
    DateTimeMenu();
    EXPECT_EQ(sim->cmdLog.back(), "DMT01/05/96 08:05:00");
    // The simulator's clock is asked for the present fake time, which may have moved on since the
    // command. The comparison therefore stops at the minute: 1996, 1 and 5 make 19960105, and 8
    // and 5 make 805.
    SimTime t = SimGetClock(*sim, ClkNowUs());
    EXPECT_EQ(t.year * 10000 + t.month * 100 + t.day, 19960105);
    EXPECT_EQ(t.hour * 100 + t.minute, 805);
    EXPECT_EQ(TestBells(), 0);
}

INSTANTIATE_TEST_SUITE_P(Models, ClockTest, ::testing::Values(SimOneTouch, SimProfile),
                         [](const auto& i) {
                             // Gives the cases readable names in place of index numbers. Test
                             // names must be unique and may hold only letters, digits and
                             // underscores.
                             return i.param == SimOneTouch ? "OneTouch" : "Profile";
                         });

TEST_F(SimTest, ClockEntryRefusedIsOfferedAgain)
{
    Attach(SimOneTouch);
    // 2/30/96 rings the bell and comes back for editing: erase, retype.
    TestKeys("S2/30/96 8:00\r");
    // Key 21 is Ctrl-U. It empties the refused entry; without it the new date would be added to
    // the old text.
    TestKey(21);
    TestKeys("2/29/96 8:00\r");
    TestKeysWhenShown("R - Read date and time", "x");
    DateTimeMenu();
    EXPECT_EQ(TestBells(), 1);
    EXPECT_EQ(sim->cmdLog.back(), "DMT02/29/96 08:00:00");
    // The count shows that the accepted date went out once; the single bell above belongs to the
    // refused one.
    EXPECT_EQ(Count("DMT02/29/96 08:00:00"), 1);
}

TEST_F(SimTest, ClockEntryKeptForEditing)
{
    Attach(SimOneTouch);
    // Two spaces are refused; the same text is offered with the cursor at
    // its end, so BACKSPACE works on it.
    TestKeys("S1/5/96  8:05\r");
    TestExt(KeyLeft);
    TestExt(KeyLeft);
    TestExt(KeyLeft);
    TestExt(KeyLeft);
    // Four steps left from the end of "1/5/96  8:05" pass 5, 0, the colon and 8, leaving the
    // cursor just before the 8. BACKSPACE then removes the second space, and the entry becomes
    // valid.
    TestKey(8);
    TestKeys("\r");
    TestKeysWhenShown("R - Read date and time", "x");
    DateTimeMenu();
    EXPECT_EQ(sim->cmdLog.back(), "DMT01/05/96 08:05:00");
}

TEST_F(SimTest, ClockSetFailureShowsTheResponse)
{
    Attach(SimOneTouch);
    // A four-digit year passes the check and goes out whole; this meter
    // refuses it.
    TestKeys("S1/5/1996 8:05\r");
    TestKeysWhenShown("Date read/set error", "\x1b");
    TestKeysWhenShown("R - Read date and time", "x");
    std::string response;
    // The menu has replaced the error screen by the time DateTimeMenu returns, so row 14 is copied
    // while the message is up.
    TestOnIdle([&] {
        if (TestShows("Command response:"))
            response = TestRowTrim(14);
    });
    DateTimeMenu();
    EXPECT_EQ(sim->cmdLog.back(), "DMT01/05/1996 08:05:00");
    EXPECT_EQ(response, "Command response: ?");
}

TEST_F(SimTest, ClockEscAndOtherKeys)
{
    Attach(SimOneTouch);
    TestKeys("q");
    TestExt(KeyF1);
    // S opens the entry, ESC abandons it without sending, and X leaves the menu. The two bells
    // come from q and F1; an extended key must ring once, not once for each of its codes.
    TestKeys("S\x1bX");
    DateTimeMenu();
    EXPECT_TRUE(sim->cmdLog.empty());
    EXPECT_EQ(TestBells(), 2);
    EXPECT_EQ(TestRowTrim(2), std::string(20, ' ') + "Read and set the meter's date and time.");
}

TEST_F(SimTest, ClockReadEscOnTheWaitScreen)
{
    Attach(SimOneTouch);
    // A silent meter keeps the read on its wait screen. ESC there must give up before DMF is sent,
    // which is why the log stays empty.
    sim->faults.silent = true;
    TestKeys("r");
    TestKeysWhenShown("Waiting on meter", "\x1b");
    TestKeysWhenShown("R - Read date and time", "x");
    DateTimeMenu();
    EXPECT_TRUE(sim->cmdLog.empty());
}

// -------------------------------------------------------------- inspect

TEST_F(SimTest, InspectAllProfileOptions)
{
    Attach(SimProfile);
    Settings.meter = MeterProfile;
    // '7' is German, and 1 selects the second form of each item: D.M.Y., AVGS, COMMA and 24:00.
    // The translation language is left alone and so still shows as English.
    sim->set.lang = '7';
    sim->set.dateFmt = 1;
    sim->set.evtAverages = 1;
    sim->set.punct = 1;
    sim->set.timeFmt = 1;
    sim->set.marker = 25;
    TestKeys("i");
    // A fetches most rows with the single command DMS?; the serial number, version and marker are
    // not part of that reply and need S, V and K.
    StatusKeys("ASVK");
    LeaveStatus();
    StatusMenu();
    EXPECT_TRUE(Sent("DMS?"));
    EXPECT_TRUE(Sent("DM@"));
    EXPECT_TRUE(Sent("DM?"));
    EXPECT_TRUE(Sent("DM^?"));
    // The screen as it stood before the last x.
    ShowStatus("Inspect meter status", "Press ESC to exit.", 0);
    const char* rows[] = {
        "A - All Profile option settings",
        "B - Beeper status: BEEP",
        "C - strip lot Calibration code: 10",
        "D - Date format:  D.M.Y.",
        "E - event averages:  AVGS",
        "I - Profile Insulin prompt: NOINSL",
        "K - Profile new-data-marKer: 25",
        "L - message and prompt Language: German",
        "    Profile language translation: English",
        "M - communications Mode: RS-232",
        "P - mmol/L Punctuation: COMMA",
        "R - baud Rate: 9600",
        nullptr,
        "T - Time display format: 24:00",
        "U - glucose Units: MG/DL",
        nullptr,
        "X - eXit",
    };
    // Index i stands for screen row 4 + i. The null entries are rows 16 and 19, whose serial
    // number and version come from the simulator and are checked separately below.
    for (int i = 0; i < 17; i++)
        if (rows[i]) {
            EXPECT_EQ(RowFrom(4 + i, 15), rows[i]) << "row " << 4 + i;
        }
    EXPECT_EQ(RowFrom(16, 15), "S - Serial number: " + sim->serial);
    EXPECT_EQ(RowFrom(19, 15).substr(0, 39), "V - Profile software version and date: ");
    EXPECT_EQ(TestRowTrim(1), " Profile");
    EXPECT_EQ(TestRowTrim(21), "");
}

TEST_F(SimTest, InspectOneTouchItems)
{
    Attach(SimOneTouch);
    Settings.meter = MeterOneTouch;
    TestKeys("I");
    // A, E, I, K, S and V are refused on this model, which makes the six bells. The other nine
    // keys each send one query. Key and command letters can differ: C asks for the calibration
    // code with DMSS?, and M for the communications mode with DMSC?.
    StatusKeys("AEIKSVBLCDMPRTU");
    LeaveStatus();
    StatusMenu();
    EXPECT_EQ(TestBells(), 6);
    for (const char* c :
         {"DMSB?", "DMSL?", "DMSS?", "DMSD?", "DMSC?", "DMSP?", "DMSR?", "DMST?", "DMSU?"})
        EXPECT_TRUE(Sent(c)) << c;
    // Nine queries in all, so the refused keys sent nothing.
    EXPECT_EQ((int)sim->cmdLog.size(), 9);
    ShowStatus("Inspect meter status", "Press ESC to exit.", 0);
    const char* rows[] = {
        "B - Beeper status: BEEP",
        "C - strip lot Calibration code: 10",
        "D - Date format:  M.D.Y.",
        "L - message and prompt Language: English",
        "M - communications Mode: RS-232",
        "P - mmol/L Punctuation: DEC PT",
        "R - baud Rate: 9600",
        "    Serial number:",
        "T - Time display format: AM/PM",
        "U - glucose Units: MG/DL",
        "X - eXit",
    };
    for (int i = 0; i < 11; i++)
        EXPECT_EQ(RowFrom(4 + i, 15), rows[i]) << "row " << 4 + i;
    EXPECT_EQ(TestRowTrim(15), "");
}

TEST_F(SimTest, InspectReadFailureReturnsToTheStatusMenu)
{
    Attach(SimOneTouch);
    Settings.meter = MeterOneTouch;
    // An old value is planted so that the check at the end can tell a field that was emptied from
    // one that was never filled.
    strcpy(MeterStatus.Beeper, "BEEP");
    sim->faults.silent = true;
    TestKeys("I");
    StatusKeys("B");
    TestKeysWhenShown("Waiting on meter", "\x1b");
    // The failed read drops straight back to the status menu, so no x is needed for the inspect
    // screen and LeaveStatus would not fit here.
    TestKeysWhenShown("I - Inspect meter status", "x");
    StatusMenu();
    EXPECT_STREQ(MeterStatus.Beeper, ""); // emptied before the read
}

TEST_F(SimTest, CommandFailedOffersRetry)
{
    Attach(SimProfile);
    Settings.meter = MeterProfile;
    // ESC while the reply is awaited: the retry screen; a key retries.
    sim->replyDelayUs = 5000000;
    TestKeys("I");
    StatusKeys("V");
    long long at = 0;
    bool pressed = false, retried = false, left = false;
    // Three steps, each done once under its own flag: ESC during the wait, a key on the retry
    // screen, then the exit keys once the version is shown.
    TestOnIdle([&] {
        if (!pressed && !sim->cmdLog.empty()) {
            if (!at)
                at = ClkNowUs() + 1000000;
            if (ClkNowUs() >= at) {
                pressed = true;
                TestKey(27);
            }
        }
        if (pressed && !retried && TestShows("Command failed")) {
            retried = true;
            // The delay is cut to 20 ms before the retry key is pressed; at five seconds the
            // second attempt would be just as slow.
            sim->replyDelayUs = 20000;
            TestKey(' ');
        }
        if (retried && !left && TestShows("V - Profile software version and date: V")) {
            left = true;
            LeaveStatus();
        }
    });
    StatusMenu();
    EXPECT_TRUE(retried);
    // Two entries, because the retry sends the command again and does not merely go on waiting for
    // the first reply.
    EXPECT_EQ(Count("DM?"), 2);
    EXPECT_STREQ(MeterStatus.SwVersion, "V2.11 03/15/95");
}

// --------------------------------------------------------------- change

TEST_F(SimTest, ChangeQuestions)
{
    Attach(SimProfile);
    Settings.meter = MeterProfile;
    TestKeys("C");
    StatusKeys("B");
    // "maybe" rings the bell and the question stays open; "NoBeep" is then accepted, since case
    // does not matter.
    TestKeysWhenShown("Beep or nobeep?", "maybe\rNoBeep\r");
    StatusKeys("D");
    TestKeysWhenShown("M.D.Y or D.M.Y?", "D.M.Y\r");
    StatusKeys("E");
    TestKeysWhenShown("Event Averages", "avgs\r");
    StatusKeys("I");
    TestKeysWhenShown("Insulin prompt", "INSL\r");
    StatusKeys("P");
    TestKeysWhenShown("DEC PT or COMMA?", "comma\r");
    StatusKeys("T");
    TestKeysWhenShown("AM/PM or 24:00?", "24:00\r");
    StatusKeys("U");
    TestKeysWhenShown("mg/dL or mmol/L?", "MMOL/L\r");
    LeaveStatus();
    StatusMenu();
    EXPECT_EQ(TestBells(), 1); // "maybe"
    // Every answer above is the second choice of its pair, so each command ends in 1.
    for (const char* c : {"DMSB1", "DMSD1", "DMSE1", "DMSI1", "DMSP1", "DMST1", "DMSU1"})
        EXPECT_TRUE(Sent(c)) << c;
    EXPECT_EQ(sim->set.beeper, 1);
    EXPECT_EQ(sim->set.units, 1);
    EXPECT_STREQ(MeterStatus.Beeper, "NOBEEP");
    // Answers are stored with the same padding as parsed replies, so the spaces count: " D.M.Y.  "
    // is also what ParseAllOptions stores for D1.
    EXPECT_STREQ(MeterStatus.DateFmt, " D.M.Y.  ");
    EXPECT_STREQ(MeterStatus.EvtAverages, " AVGS ");
    EXPECT_STREQ(MeterStatus.InsulinPrompt, " INSL ");
    EXPECT_STREQ(MeterStatus.Punct, "COMMA ");
    EXPECT_STREQ(MeterStatus.TimeFmt, "24:00 ");
    EXPECT_STREQ(MeterStatus.Units, "MMOL/L");
}

TEST_F(SimTest, ChangeScreenLayoutAndFixedItems)
{
    Attach(SimOneTouch);
    Settings.meter = MeterOneTouch;
    TestKeys("C");
    StatusKeys("EIK"); // Profile only: bells
    StatusKeys("M");
    TestKeysWhenShown("communications mode is not permitted", " ");
    StatusKeys("R");
    TestKeysWhenShown("baud rate is not permitted", " ");
    bool sawM = false, sawR = false;
    // Each notice is gone again before StatusMenu returns. The flags are therefore set with |= and
    // keep a match seen during any idle call.
    TestOnIdle([&] {
        sawM |= TestRowTrim(12) ==
                std::string(13, ' ') + "Changing the communications mode is not permitted.";
        sawR |=
            TestRowTrim(12) == std::string(18, ' ') + "Changing the baud rate is not permitted.";
    });
    LeaveStatus();
    StatusMenu();
    EXPECT_TRUE(sawM);
    EXPECT_TRUE(sawR);
    EXPECT_EQ(TestBells(), 3);
    EXPECT_TRUE(sim->cmdLog.empty());
    // The change screen has no serial number row, so the items below it move up by one: the time
    // format is in row 11 here and in row 12 on the inspect screen.
    ShowStatus("Change meter status", "Press ESC to exit.", 1);
    EXPECT_EQ(RowFrom(4, 15), "B - Beeper status:");
    EXPECT_EQ(RowFrom(7, 15), "L - message and prompt Language:");
    EXPECT_EQ(RowFrom(10, 15), "R - baud Rate:");
    EXPECT_EQ(RowFrom(11, 15), "T - Time display format:");
    EXPECT_EQ(RowFrom(13, 15), "X - eXit");
}

TEST_F(SimTest, ChangeCalibrationCode)
{
    Attach(SimOneTouch);
    Settings.meter = MeterOneTouch;
    TestKeys("c");
    StatusKeys("C");
    // 0 and 17 lie just outside the range and ring the bell; 10 is then taken by the same
    // question.
    TestKeysWhenShown("1 through 16?", "0\r17\r10\r");
    StatusKeys("C");
    TestKeysWhenShown("1 through 16?", "11\r");
    StatusKeys("C");
    TestKeysWhenShown("1 through 16?", " 16\r");
    LeaveStatus();
    StatusMenu();
    EXPECT_EQ(TestBells(), 2);
    // The code goes out as one hexadecimal digit, one less than the number typed: 10 gives 9, 11
    // gives A and 16 gives F. The status record keeps the number as typed, without the leading
    // space, while the simulator holds 15.
    std::vector<std::string> want = {"DMSS9", "DMSSA", "DMSSF"};
    std::vector<std::string> got;
    for (auto& c : sim->cmdLog)
        if (c.rfind("DMSS", 0) == 0)
            got.push_back(c);
    EXPECT_EQ(got, want);
    EXPECT_STREQ(MeterStatus.CalCode, "16");
    EXPECT_EQ(sim->set.calCode, 15);
}

TEST_F(SimTest, ChangeMarker)
{
    Attach(SimProfile);
    Settings.meter = MeterProfile;
    sim->set.marker = 7;
    TestKeys("C");
    StatusKeys("K");
    // 251 is over the limit and rings the only bell. "abc" has no digits, counts as 0 and is sent
    // as DM^0, so it is not treated as an error.
    TestKeysWhenShown("New-data-marker (0 through 250)?", "251\rabc\r");
    StatusKeys("K");
    TestKeysWhenShown("New-data-marker (0 through 250)?", "250\r");
    LeaveStatus();
    StatusMenu();
    EXPECT_EQ(TestBells(), 1);
    EXPECT_TRUE(Sent("DM^0"));
    EXPECT_TRUE(Sent("DM^250"));
    EXPECT_STREQ(MeterStatus.DataMarker, "250");
    EXPECT_EQ(sim->set.marker, 250);
}

TEST_F(SimTest, ChangeLanguageProfile)
{
    Attach(SimProfile);
    Settings.meter = MeterUnknown; // an undetermined type lists all
    // These fields are filled first because a language change must empty them: what they hold was
    // read under the old language.
    strcpy(MeterStatus.Punct, "COMMA ");
    strcpy(MeterStatus.CalCode, "10");
    strcpy(MeterStatus.Beeper, "BEEP");
    TestKeys("C");
    StatusKeys("L");
    bool listed = false;
    TestOnIdle([&] {
        listed |= TestRowTrim(22) == std::string(23, ' ') + "J - British" &&
                  TestRowTrim(14) == std::string(23, ' ') + "A = Finnish       B - Norwegian";
    });
    // An extended key is no language: Home is 0 then 71, which is not
    // taken for G.
    TestKeysWhenShown("Change Language", "I");
    TestExt(KeyHome);
    // Lower case is accepted, but the command carries the upper-case letter.
    TestKeys("h");
    LeaveStatus();
    StatusMenu();
    EXPECT_TRUE(listed);
    EXPECT_EQ(TestBells(), 2); // I and Home
    EXPECT_TRUE(Sent("DMSLH"));
    EXPECT_EQ(sim->set.lang, 'H');
    EXPECT_STREQ(MeterStatus.Language, "PRCCK. ");
    EXPECT_STREQ(LangName(MeterStatus.Language), "Russian");
    EXPECT_STREQ(MeterStatus.Punct, "");
    EXPECT_STREQ(MeterStatus.CalCode, "");
    EXPECT_STREQ(MeterStatus.Beeper, "");
}

TEST_F(SimTest, ChangeLanguageOneTouch)
{
    Attach(SimOneTouch);
    Settings.meter = MeterOneTouch;
    TestKeys("C");
    StatusKeys("L");
    bool listed = false;
    TestOnIdle([&] {
        // Row 14 must be blank because this model's list ends with 8; the lettered languages start
        // there on the longer list. The title is checked first so that another screen with a blank
        // row 14 does not count.
        if (TestShows("Change Language"))
            listed |=
                TestRowTrim(12) == std::string(23, ' ') + "8 - Symbolic" && TestRowTrim(14).empty();
    });
    // 9 is not on the list and rings the bell; 7 is taken by the same screen.
    TestKeysWhenShown("Change Language", "97");
    LeaveStatus();
    StatusMenu();
    EXPECT_TRUE(listed);
    EXPECT_EQ(TestBells(), 1);
    // The whole log is compared, so the refused 9 must have sent nothing.
    EXPECT_EQ(sim->cmdLog, std::vector<std::string>{"DMSL7"});
    EXPECT_STREQ(LangName(MeterStatus.Language), "German");
}

TEST_F(SimTest, ChangeAbandonedReturnsToTheStatusMenu)
{
    Attach(SimOneTouch);
    Settings.meter = MeterOneTouch;
    strcpy(MeterStatus.Beeper, "BEEP");
    TestKeys("C");
    StatusKeys("B");
    // ESC at a question leaves the change screen altogether, so the next key waits for the status
    // menu.
    TestKeysWhenShown("Beep or nobeep?", "\x1b");
    TestKeysWhenShown("I - Inspect meter status", "C");
    StatusKeys("L");
    TestKeysWhenShown("Change Language", "\x1b"); // ESC: counts as done
    // After ESC in the language list the change screen is still up, and it takes an x of its own
    // to leave.
    StatusKeys("x");
    TestKeysWhenShown("I - Inspect meter status", "x");
    StatusMenu();
    EXPECT_TRUE(sim->cmdLog.empty());
    EXPECT_STREQ(MeterStatus.Beeper, "BEEP");
}

// ----------------------------------------------------------------- zero

class ZeroTest : public SimTest, public ::testing::WithParamInterface<int> {};

// Each of the refused keys needs its own call, because ZeroDatalog returns after any one of them.
TEST_P(ZeroTest, OnlyUpperCaseYZeroes)
{
    Attach(GetParam());
    size_t n = sim->readings.size();
    // With no readings at the start, the final check for an empty datalog would prove nothing.
    ASSERT_GT(n, 0u);
    for (const char* k : {"y", "N", "\x1b"}) {
        TestKeys(k);
        ZeroDatalog();
    }
    EXPECT_TRUE(sim->cmdLog.empty());
    EXPECT_EQ(sim->readings.size(), n);
    EXPECT_EQ(TestRowTrim(12), std::string(22, ' ') + "Please press Y (upper case) to confirm.");

    TestKeys("Y");
    ZeroDatalog();
    EXPECT_EQ(sim->cmdLog, std::vector<std::string>{"DMZ"});
    EXPECT_TRUE(sim->readings.empty());
    EXPECT_FALSE(TestShows("may have failed"));
}

INSTANTIATE_TEST_SUITE_P(Models, ZeroTest, ::testing::Values(SimOneTouch, SimProfile),
                         [](const auto& i) {
                             return i.param == SimOneTouch ? "OneTouch" : "Profile";
                         });

// The reply must be "Z 005A" with the space and nothing after it; only the case of the hex digits
// is free.
TEST(Zero, ReplyMustBe005A)
{
    struct {
        const char* reply;
        bool ok;
    } cases[] = {
        {"Z 005A\r\n", true}, {"Z 005a\r\n", true},  {"Z 005A!\r\n", false},
        {"Z005A\r\n", false}, {"Z 005B\r\n", false},
    };
    for (auto& c : cases) {
        // A good reply never shows the failure text, so its two gated keys are left unused.
        // Starting afresh for each case keeps them away from the next one.
        MeterTestStart();
        ScriptPeer& peer = UseScriptPeer();
        peer.replies["DMZ"] = c.reply;
        TestKeys("Y");
        TestKeysWhenShown("may have failed", "r"); // one retry
        TestKeysWhenShown("Press ESC to exit; any other key to retry.", "\x1b");
        ZeroDatalog();
        // A reply that passes needs one DMZ. A refused one leads to the retry key, a second DMZ
        // and then ESC, which makes two.
        EXPECT_EQ((int)peer.cmds.size(), c.ok ? 1 : 2) << c.reply;
        MeterTestStop();
    }
}
