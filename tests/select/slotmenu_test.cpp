// The slot menu's loop on three fake slots: what it draws, which keys run
// which command, and when it rings.
#include "graph/graphtest.h"
#include "select/slotmenu.h"
#include "base/settings.h"
#include "support/testcon.h"
#include "ui/screen.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Runs SlotMenu on a made-up menu whose slots are plain flags, to test the loop apart from any
// real menu. Fake builds the menu definition, its callbacks read Used and Cur, and its commands
// write a word to Log instead of changing anything. The tests set the flags, send keys, and
// compare the rows drawn, the log and the number of rings.
bool Used[5]; // slots 1-3; 0 and 4 lie outside the menu
int Cur;      // -1: none
// One word per command with a blank after each, so the text shows which commands ran, in what
// order and with what arguments.
std::string Log;

void Note(const std::string& what) { Log += what + " "; }
void Remove(int row) { Note("rm@" + std::to_string(row)); }

// The callbacks capture nothing and work on the globals above, so a test can change Used and Cur
// after the definition is built. Without withDelete both the D text and the remove callback are
// null.
SlotMenuDef Fake(bool freeSlotRings, bool withDelete)
{
    return {
        .first = 1,
        .last = 3,
        .col = 5,
        .heading = "Slots:",
        .deleteText = withDelete ? "D - Delete" : nullptr,
        .newText = "N - New",
        .stopFmt = "S - Stop %d",
        .meterType = true,
        .freeSlotRings = freeSlotRings,
        .inUse = [](int n) { return Used[n]; },
        .current = [] { return Cur; },
        .show =
            [](int n, char mark, int col, int* row) {
                // The std::string in the middle matters: adding a char to a bare literal would
                // move the pointer instead of joining text.
                std::string text = mark + std::string("slot ") + std::to_string(n);
                // Moves the menu's own row on, so the next slot or command is drawn below this
                // one.
                PutAt((*row)++, col, text.c_str());
            },
        .slotOf = [](int key) { return key >= '0' && key <= '9' ? key - '0' : -1; },
        .use = [](int n) { Note("use" + std::to_string(n)); },
        .remove = withDelete ? Remove : nullptr,
        .define = [](int row,
                     int used) { Note("new@" + std::to_string(row) + "/" + std::to_string(used)); },
        .stop =
            [] {
                // Logged even when nothing is in use; the false returned then is what makes the
                // menu ring.
                Note("stop");
                return Cur >= 0;
            },
    };
}

struct SlotMenuTest : ::testing::Test {
    void SetUp() override
    {
        TestStart();
        Settings.meter = 2;
        Used[1] = Used[2] = Used[3] = false;
        // The slots outside the menu count as used, so a loop that strayed beyond first or last
        // would draw or run them and fail the tests.
        Used[0] = Used[4] = true;
        Cur = -1;
        Log.clear();
    }
    void TearDown() override { TestStop(); }
};

TEST_F(SlotMenuTest, DrawsTheSlotsInUseAndTheCommandsThatApply)
{
    // The mark goes in column 5, behind four blanks, and is a blank or '>' in front of the slot's
    // text. The D line needs a used slot as well as a menu that has it, and the S line needs a
    // current slot.
    struct {
        bool used1, used3;
        int cur;
        bool withDelete, meterType;
        std::vector<std::string> rows; // from row 3 on
    } cases[] = {
        {false, false, -1, true, true, {"    N - New", "    X - eXit", ""}},
        {true,
         true,
         3,
         true,
         false,
         {"    Slots:", "     slot 1", "    >slot 3", "    D - Delete", "    N - New",
          "    S - Stop 3", "    X - eXit", ""}},
        {false,
         true,
         -1,
         false,
         true,
         {"    Slots:", "     slot 3", "    N - New", "    X - eXit", ""}},
    };
    for (auto& c : cases) {
        Used[1] = c.used1;
        Used[3] = c.used3;
        Cur = c.cur;
        SlotMenuDef m = Fake(true, c.withDelete);
        m.meterType = c.meterType;
        RunKeys([&] { SlotMenu(m); }, "\x1b");
        // The empty string that ends each list checks that nothing is drawn below the X line.
        for (size_t r = 0; r < c.rows.size(); r++)
            EXPECT_EQ(TestRowTrim(3 + (int)r), c.rows[r]) << r;
        // The type name depends on the meterType flag and on the meter 2 set in SetUp.
        EXPECT_EQ(TestRowTrim(1), c.meterType ? " Profile" : "");
        EXPECT_EQ(TestRowTrim(25), "Press ESC to exit.");
    }
}

// Slot 2 in use: heading, slot, [D,] N, X on rows 3-7, questions on row 9.
TEST_F(SlotMenuTest, KeysInEitherCase)
{
    // The log for n reads row/count: "new@9/1" asks on row 9 with one slot in use. A menu without
    // D is one row shorter, hence "new@8/1". In "1304X" slots 0 and 4 are flagged as used, yet
    // they ring because they lie outside the menu.
    struct {
        const char* keys;
        bool freeSlotRings, withDelete;
        int cur;
        const char* log;
        int bells;
    } cases[] = {
        {"2x", true, true, -1, "use2 ", 0},
        {"1304X", true, true, -1, "", 4},  // free and out of range
        {"1304x", false, true, -1, "", 0}, // passed over
        {"nN\x1b", true, true, -1, "new@9/1 new@9/1 ", 0},
        {"nx", true, false, -1, "new@8/1 ", 0},
        {"dDx", true, true, -1, "rm@9 rm@9 ", 0},
        {"dx", true, false, -1, "", 1},           // no D in this menu
        {"sSx", true, true, -1, "stop stop ", 2}, // none in use
        {"sx", true, true, 2, "stop ", 0},
        {"aZ\rx", true, true, -1, "", 3},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.keys);
        Used[2] = true;
        Cur = c.cur;
        Log.clear();
        // The count runs on through the cases, so each one compares the difference.
        int bells = TestBells();
        SlotMenuDef m = Fake(c.freeSlotRings, c.withDelete);
        RunKeys([&] { SlotMenu(m); }, c.keys);
        EXPECT_EQ(Log, c.log);
        EXPECT_EQ(TestBells() - bells, c.bells);
    }
}

// No slot in use: D rings even in a menu that has it.
TEST_F(SlotMenuTest, DeleteNeedsASlotInUse)
{
    // SetUp has left slots 1 to 3 free, so D has nothing to work on although the definition
    // includes it.
    SlotMenuDef m = Fake(true, true);
    RunKeys([&] { SlotMenu(m); }, "dx");
    EXPECT_EQ(Log, "");
    EXPECT_EQ(TestBells(), 1);
}

} // namespace
