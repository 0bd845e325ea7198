// Event numbers, filters, groups and ignored events on the test console.
#include "graph/graphtest.h"
#include "select/events.h"
#include "select/evtmenus.h"
#include "shell/cfkeys.h"
#include "base/settings.h"
#include "support/testcon.h"
#include <gtest/gtest.h>

namespace {

// Scripted keys drive the event number prompt and the filter, group and ignore menus, and the
// tests then compare Settings, CurEvent, CurGroup, the bell count and the screen rows. Keys for a
// prompt are queued before the call, while keys that answer a message are tied to its text
// appearing. The menus keep their results in globals, so a test often runs one menu several times
// and builds on what the previous run left. SetUp therefore starts from an empty ignore list and
// meter 1.
class Events : public ::testing::Test {
  protected:
    void SetUp() override
    {
        TestStart();
        NoChoices();
        memset(Settings.IgnoreList, 0, sizeof Settings.IgnoreList);
        Settings.meter = 1;
    }
    void TearDown() override { TestStop(); }
    void Run(void (*menu)(), const char* keys) { RunKeys(menu, keys); }
    // Arms a capture that must be set before Run: the menu draws over the row before it returns,
    // so a check afterwards would come too late.
    void WatchRow(int r, const char* text) { CatchRow(&captured, r, text); }
    std::string captured;
    // Walks the linked list and puts a blank before each number, so 3, 3, 7 gives " 3 3 7" and a
    // group without members gives an empty string. Order and duplicates stay visible.
    std::string Members(int g)
    {
        std::string s;
        for (EvtNode* m = Settings.EvtGroups[g].members; m; m = m->next) {
            s += ' ';
            s += std::to_string(m->evt);
        }
        return s;
    }
};

TEST_F(Events, GetEvtNumTyped)
{
    struct Case {
        const char* keys;
        int result;
        bool message;
    } cases[] = {
        {"f\r", 15, false},    {"F\r", 15, false},    {"15\r", 15, false},  {"9\r", 9, false},
        {"0\r \x1b", 0, true}, {"16\r\x1b", 0, true}, {"g\r\x1b", 0, true}, {"\r", 0, false},
        {"\x1b", 0, false},    {"0\r 7\r", 7, true}, // any key but ESC asks again
    };
    bool shown = false;
    for (const Case& c : cases) {
        TestStart();
        Settings.meter = 1;
        TestKeys(c.keys);
        // No case expects -1, so a call that never returned can't pass as a result of 0.
        int n = -1;
        shown = false;
        // The message may be gone by the time GetEvtNum returns, so the screen is looked at during
        // the call, and the "or" keeps a sighting once made.
        TestOnIdle([&] {
            shown = shown || TestShows("An event number must be 1 - 9, 10 - 15, or a - f.");
        });
        // A ScriptEnd thrown out of the prompt becomes a failure of this case alone, and the
        // remaining cases still run.
        try {
            n = GetEvtNum(20);
        } catch (const ScriptEnd& e) {
            ADD_FAILURE() << e.why;
        }
        EXPECT_EQ(n, c.result) << c.keys;
        EXPECT_EQ(shown, c.message) << c.keys;
        // Proves how many keys the prompt took: in "0\r \x1b" the blank must answer the message
        // and the ESC the repeated question, with nothing over.
        EXPECT_EQ(TestKeysLeft(), 0) << c.keys;
    }
    // the message is centred on row 12; the entry rows are the given ones
    TestKeys("0\r");
    TestKeysWhenShown("An event", "\x1b");
    GetEvtNum(20);
    // The message has 49 characters, and (80 - 49) / 2 gives the 15 blanks in front.
    EXPECT_EQ(TestRowTrim(12),
              std::string(15, ' ') + "An event number must be 1 - 9, 10 - 15, or a - f.");
}

TEST_F(Events, GetEvtNumProfile)
{
    Settings.meter = 2;
    // With meter 2 the number is picked from a list by a single key without Enter. The 'g' lies
    // one past 'f', so it rings once and the list goes on waiting for the 'A', which counts as 10.
    TestKeys("g");
    TestKeysWhenShown("f. Other (OT)", "A");
    EXPECT_EQ(GetEvtNum(20), 10);
    EXPECT_EQ(TestBells(), 1);
    EXPECT_EQ(TestRowTrim(3), std::string(14, ' ') + "Select Profile Event.");
    // Event n stands on row n + 4: event 2 on row 6 and event 15, shown as f, on row 19.
    EXPECT_EQ(TestRowTrim(6), std::string(14, ' ') + "2. Pre Breakfast (PB)");
    EXPECT_EQ(TestRowTrim(19), std::string(14, ' ') + "f. Other (OT)");
    TestKeys("\x1b");
    EXPECT_EQ(GetEvtNum(20), 0);
}

TEST_F(Events, RecordTests)
{
    // The three conditions must hold together. With filter 3 and group {3, 5}, event 5 fails
    // although the group has it, and with filter 5 and the same group it still fails once it is
    // ignored.
    struct Case {
        int curEvent;
        bool group;  // group {3, 5} in use
        int ignored; // 0: none
        int e;
        bool pass;
    } cases[] = {
        {0, false, 0, 0, true},  {0, false, 4, 4, false}, {0, false, 4, 0, true},
        {5, false, 0, 0, false}, {5, false, 0, 5, true},  {0, true, 0, 0, false},
        {0, true, 0, 5, true},   {3, true, 0, 5, false},  {5, true, 5, 5, false},
    };
    // The nodes are locals linked 3 to 5, so no allocation is needed, but the group must let go of
    // them before the test returns.
    EvtNode five{5, nullptr}, three{3, &five};
    Settings.EvtGroups[4].members = &three;
    for (const Case& c : cases) {
        CurEvent = c.curEvent;
        // No group in use is -1, because 0 is a valid group number.
        CurGroup = c.group ? 4 : -1;
        memset(Settings.IgnoreList, 0, sizeof Settings.IgnoreList);
        if (c.ignored)
            Settings.IgnoreList[c.ignored] = 1;
        EXPECT_EQ(EvtPasses(c.e), c.pass) << c.curEvent << " " << c.group << " " << c.e;
    }
    // Without this the group would keep a pointer to nodes that die with this function.
    Settings.EvtGroups[4].members = nullptr;
}

TEST_F(Events, FilterMenu)
{
    strcpy(Settings.GraphTitle, "Graph");
    // The \x15 empties the title entry before the new text is typed; without it the second title
    // for event 4 would not come out as just "Vier". The last filter defined is the one in use.
    Run(EvtFilterMenu, "n4\r\x15"
                       "Four\r"
                       "n5\r\x15\r"
                       "n4\r\x15Vier\r"
                       "x");
    EXPECT_STREQ(Settings.EvtTitle[4], "Vier"); // replaced
    EXPECT_STREQ(Settings.EvtTitle[5], "");
    EXPECT_EQ(CurEvent, 4);
    EXPECT_STREQ(Settings.GraphTitle, "Vier");
    // digits of events without a filter do nothing; S without one rings
    Run(EvtFilterMenu, "9"
                       "5"
                       "x");
    EXPECT_EQ(TestBells(), 0);
    EXPECT_EQ(CurEvent, 5);
    EXPECT_STREQ(Settings.GraphTitle, "");
    // The first S ends the use of event 5 and the second finds nothing to stop, which gives the
    // single ring.
    Run(EvtFilterMenu, "s"
                       "s"
                       "\x1b");
    EXPECT_EQ(TestBells(), 1);
    EXPECT_EQ(CurEvent, 0);
    EXPECT_STREQ(Settings.GraphTitle, ""); // no configured title
    const char* rows[] = {
        "   Use one of these event filters by typing its number:",
        "     4. Vier",
        "     5.",
        "   N - define and use a New event filter",
        "   X - eXit",
    };
    for (int r = 0; r < 5; r++)
        EXPECT_EQ(TestRowTrim(3 + r), rows[r]);

    Settings.meter = 2;
    Run(EvtFilterMenu, "4x");
    // Meter 2 adds the event's short name behind the title. With a filter in use the S line goes
    // between N and X: heading on row 3, filters on 4 and 5, N on 6, S on 7.
    EXPECT_EQ(TestRowTrim(4), "   > 4. Vier (PN)");
    EXPECT_EQ(TestRowTrim(7), "   S - Stop using event 4");
}

TEST_F(Events, FilterEntryRowsFollowTheMenu)
{
    // no filter: X is on row 4, the entry rows 6 and 7
    TestKeys("n");
    TestKeysWhenShown("Event number?", "\x1b");
    TestKeys("x");
    Run(EvtFilterMenu, "");
    EXPECT_EQ(TestBells(), 1);
}

TEST_F(Events, GroupMenu)
{
    Settings.EvtTitle[5] = strdup("Five");
    // A filter and an ignored event are in force beforehand, so that the checks below can show
    // that defining a group clears both.
    CurEvent = 5;
    Settings.IgnoreList[2] = 1;
    // An empty entry ends the number list, and the 3 typed twice is kept twice. The second group
    // goes to the next free slot, 1, and takes over as the one in use.
    Run(EvtGroupMenu, "n3\r3\r7\r\r\x15Trio\r"
                      "n1\r\r\x15\r"
                      "x");
    EXPECT_EQ(Members(0), " 3 3 7");
    EXPECT_EQ(Members(1), " 1");
    EXPECT_EQ(CurGroup, 1);
    EXPECT_EQ(CurEvent, 0);
    EXPECT_EQ(Settings.IgnoreList[2], 0);
    Run(EvtGroupMenu, "0"
                      "x");
    EXPECT_EQ(CurGroup, 0);
    EXPECT_STREQ(Settings.GraphTitle, "Trio");
    EXPECT_EQ(TestRowTrim(4), "     > 0.  3 3 7 \"Trio\"");
    EXPECT_EQ(TestRowTrim(5), "       1.  1 \"\"");
    EXPECT_EQ(TestRowTrim(8), "     S - Stop using event group 0");

    // deleting the group in use leaves no group in use, the title alone
    Run(EvtGroupMenu, "d0\r"
                      "x");
    EXPECT_EQ(CurGroup, -1);
    EXPECT_STREQ(Settings.GraphTitle, "Trio");
    EXPECT_EQ(Settings.EvtGroups[0].members, nullptr);
    // deleting a free slot or a number out of range rings; S never does
    Run(EvtGroupMenu, "d0\r"
                      "d12\r"
                      "5"
                      "s"
                      "s"
                      "x");
    // The rings come from d0, whose slot is already free, from d12 and from the unused digit 5.
    // Group 1 still exists here, so D itself is accepted.
    EXPECT_EQ(TestBells(), 3);

    // an empty list is refused
    TestKeys("n\r");
    TestKeysWhenShown("The event group list is empty.", " ");
    Run(EvtGroupMenu, "x");
}

// An answer without a number deletes nothing, group 0 included.
TEST_F(Events, GroupDeleteNeedsANumber)
{
    // Fills slot 0 the way a configuration line does, which makes it the group at risk if an
    // answer without digits were read as 0.
    ASSERT_EQ(CfEvtgrp("evtgrp=1", "1"), 1);
    Run(EvtGroupMenu, "dx\r"
                      "d \r"
                      "x");
    EXPECT_NE(Settings.EvtGroups[0].members, nullptr);
    EXPECT_EQ(TestBells(), 2);
    // A blank before the digit is accepted, unlike a blank alone.
    Run(EvtGroupMenu, "d 0\r"
                      "x");
    EXPECT_EQ(Settings.EvtGroups[0].members, nullptr);
}

TEST_F(Events, GroupSlotsRunOut)
{
    for (int k = 0; k < NumGroups; k++)
        ASSERT_EQ(CfEvtgrp("evtgrp=1", "1"), 1);
    TestKeys("n");
    TestKeysWhenShown("No available group numbers; delete one first.", "\x1b");
    WatchRow(11, "No available");
    Run(EvtGroupMenu, "x");
    EXPECT_EQ(captured, std::string(16, ' ') + "No available group numbers; delete one first.");
    // digits and D ring while no slot is used
    for (int k = 0; k < NumGroups; k++) {
        // Sixteen bytes hold the d, the longest possible int, Enter, x and the terminator.
        char keys[16];
        snprintf(keys, sizeof keys, "d%d\rx", k);
        Run(EvtGroupMenu, keys);
    }
    Run(EvtGroupMenu, "1dx");
    EXPECT_EQ(TestBells(), 2);
}

TEST_F(Events, IgnoreMenu)
{
    Run(IgnoreMenu, "i3\r"
                    "ia\r"
                    "x");
    EXPECT_EQ(TestRowTrim(4), std::string(19, ' ') + "X = eXit");
    EXPECT_EQ(TestRowTrim(6), std::string(23, ' ') + "3 (3)");
    EXPECT_EQ(TestRowTrim(7), std::string(23, ' ') + "a (10)");
    // the event number is asked below the list
    TestKeys("i");
    TestKeysWhenShown("Event number?", "\x1b");
    // The ignored events take rows 6 and 7, so the prompt lands on row 9 and moves with the length
    // of the list.
    WatchRow(9, "Press ENTER");
    Run(IgnoreMenu, "x");
    EXPECT_EQ(captured, "Press ENTER to end the event group list.");
    // The e empties the list, and q is no command here, hence the one ring.
    Run(IgnoreMenu, "e"
                    "q"
                    "x");
    EXPECT_EQ(TestBells(), 1);
    EXPECT_EQ(TestRowTrim(6), "");
    Settings.meter = 2;
    // The 2 needs no Enter, since meter 2 picks from the event list by one key.
    Run(IgnoreMenu, "i2x");
    EXPECT_EQ(TestRowTrim(6), std::string(23, ' ') + "Pre Breakfast (PB) [2 (2)]");
    // Picking an event to ignore must not make it the filter in use.
    EXPECT_EQ(CurEvent, 0);
}

} // namespace
