// The dump menu: its lines in each state, every key, and the file name
// handling of F and R, with downloads from the simulated meter.
#include <cstring>
#include <sys/stat.h>
#include <string>

#include "dump/buffer.h"
#include "dump/files.h"
#include "menus/dumpmenu.h"
#include "support/scen.h"
#include "base/settings.h"

namespace {

using MenuTest = DumpScen;

const std::string Raw = std::string(GLYTAB_SOURCE_DIR) + "/tests/fixtures/dump/onetouch.dmp";

// Runs the menu with the keys queued; it must end by leaving the menu.
void Menu()
{
    try {
        DumpMenu();
    } catch (const ScriptEnd& e) {
        ADD_FAILURE() << e.why << "\n" << TestScreen();
    }
}

// The menu's rows 6-17 from column 10, trimmed; "" for an empty row.
std::string Row(int r)
{
    std::string s = TestRowTrim(r);
    return s.size() > 9 ? s.substr(9) : "";
}

void Records(int n)
{
    AddDumpLine(" 003,\"a\",\"b\",\"c\",\"d\",\"e\",\"f\",\"g\" 0000");
    DumpBuffer.FirstRec = 1;
    for (int i = 0; i < n; ++i) {
        std::string l =
            "\"SAT\",\"03/30/96\",\"08:2" + std::to_string(i) + ":00   \",\"  134 \", 00 0000";
        AddDumpLine(l.c_str());
    }
}

// Lines joined as a DOS text file holds them.
std::string CrLf(const std::string& lines)
{
    std::string out;
    for (char c : lines) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out + "\r\n";
}

// The menu as drawn, by waiting in it.
void Draw()
{
    try {
        DumpMenu();
    } catch (const ScriptEnd&) {
    }
}

TEST_F(MenuTest, EmptyBufferLines)
{
    Draw();
    EXPECT_EQ(Row(6), "");
    EXPECT_EQ(Row(7), "");
    EXPECT_EQ(Row(8), "F - dump to File");
    EXPECT_EQ(Row(9), "G - Graph");
    EXPECT_EQ(Row(10), "L - read/write graph titLe from/to dump file: yes");
    EXPECT_EQ(Row(11), "Q - change dump format to QuattroPro from raw");
    EXPECT_EQ(Row(12), "R - Read from file");
    EXPECT_EQ(Row(13), "S - dump to Screen");
    EXPECT_EQ(Row(14), "T - change graph Title from:");
    EXPECT_EQ(Row(15), "");
    EXPECT_EQ(Row(16), "");
    EXPECT_EQ(Row(17), "X - eXit");
    EXPECT_EQ(TestRowTrim(25), "Press ESC to exit.");
}

TEST_F(MenuTest, OneAndManyRecords)
{
    Records(1);
    TestKeys("V");
    Draw();
    EXPECT_EQ(TestRowTrim(11), Centred("No need to reverse just 1 record."));
    TestKeys(" ");
    Draw();
    EXPECT_EQ(Row(7), "E - Erase 1 record from dump buffer");
    EXPECT_EQ(Row(8), "F - dump 1 record to File");
    EXPECT_EQ(Row(9), "G - Graph 1 record");
    EXPECT_EQ(Row(12), "");
    EXPECT_EQ(Row(13), "S - dump 1 record to Screen");
    EXPECT_EQ(Row(16), "");
    int bells = TestBells();
    TestKeys("R"); // a dump is held: bell
    Draw();
    EXPECT_EQ(TestBells(), bells + 1);

    Restart();
    Records(5);
    std::string before = BufferText();
    TestKeys("V");
    Draw();
    EXPECT_EQ(TestRowTrim(11), Centred("The order of 5 dump records has been reversed."));
    EXPECT_NE(BufferText(), before);
    EXPECT_EQ(std::string(DumpBuffer.Lines[0]).substr(0, 4), " 003");
    TestKeys(" V ");
    Draw();
    EXPECT_EQ(BufferText(), before);
    EXPECT_EQ(Row(16), "V - reVerse order of 5 records");
    EXPECT_EQ(Row(7), "E - Erase 5 records from dump buffer");
}

TEST_F(MenuTest, ToggleKeys)
{
    // C works while the format is raw, though its line is not shown.
    TestKeys("c");
    Draw();
    EXPECT_EQ(Settings.ckerrhi, 1);
    EXPECT_EQ(Row(6), "");
    TestKeys("q");
    Draw();
    EXPECT_EQ(Settings.dump, 1);
    EXPECT_EQ(Row(6), "C - dump Check, error, and high readings");
    EXPECT_EQ(Row(11), "Q - change dump format to raw from QuattroPro");
    TestKeys("C");
    Draw();
    EXPECT_EQ(Row(6), "C - don't dump Check, error, and high readings");
    TestKeys("Ql");
    Draw();
    EXPECT_EQ(Settings.dump, 0);
    EXPECT_EQ(Row(10), "L - read/write graph titLe from/to dump file: no");
    int bells = TestBells();
    TestKeys("E?"); // E with an empty buffer, and a stray key
    Draw();
    EXPECT_EQ(TestBells(), bells + 2);
    TestKeys("\x1b");
    Menu();
    TestKeys("x");
    Menu();
}

TEST_F(MenuTest, OfferedNameFollowsFormat)
{
    TestKeys("F");
    Draw();
    EXPECT_EQ(TestRowTrim(19), "    Name? glytab.dmp");
    TestKeys("QF"); // a fresh menu each time
    Draw();
    EXPECT_EQ(TestRowTrim(19), "    Name? glytab.csv");
    TestKeys("R"); // R offers the raw name in both formats
    Draw();
    EXPECT_EQ(TestRowTrim(19), "    Name? glytab.dmp");
}

TEST_F(MenuTest, Titles)
{
    std::string t66(66, 't');
    strcpy(Settings.GraphTitle, t66.c_str());
    TestKeys("T\r");
    Draw();
    EXPECT_EQ(std::string(Settings.GraphTitle), t66);
    EXPECT_EQ(TestRowTrim(15), "           \"" + t66 + "\"");

    strcpy(Settings.GraphTitle, "kept");
    TestKeys("T\x1b"); // abandoned, no file or configured title
    Draw();
    EXPECT_STREQ(Settings.GraphTitle, "kept");
    TestKeys("T\x15\r"); // emptied: the same
    Draw();
    EXPECT_STREQ(Settings.GraphTitle, "kept");

    strcpy(Settings.GraphTitle, "$x");
    TestKeys("T\x1b");
    Draw();
    EXPECT_EQ(TestRowTrim(15).substr(11, 7), "Error: ");

    // A title read from a file comes back on an abandoned T; E then
    // resets the title to the configured one (none here).
    TestKeys("R\r");
    Settings.rdumpname[0] = 0;
    strcpy(Settings.rdumpname, "t.dmp");
    WriteAll("t.dmp", Fixture("onetouch.dmp"));
    Draw();
    EXPECT_STREQ(Settings.GraphTitle, "Week of $mo/$dy");
    TestKeys("T\x15new\r");
    Draw();
    EXPECT_STREQ(Settings.GraphTitle, "new");
    TestKeys("T\x1b");
    Draw();
    EXPECT_STREQ(Settings.GraphTitle, "Week of $mo/$dy");
    TestKeys("E");
    Draw();
    EXPECT_EQ(DumpBuffer.Count, 0);
    EXPECT_STREQ(Settings.GraphTitle, "");
}

TEST_F(MenuTest, ReadAndShow)
{
    WriteAll("glytab.dmp", Fixture("onetouch.dmp"));
    TestKeys("r\rs");
    Draw();
    EXPECT_EQ(DumpBuffer.Count, 7);
    EXPECT_EQ(TestRowTrim(2).substr(0, 4), "FRI,");
    EXPECT_EQ(TestRowTrim(25).substr(0, 9), "(1 of 7) ");
    TestKeys("\x1b");
    Draw();
    EXPECT_EQ(Row(8), "F - dump 6 records to File");
    EXPECT_EQ(Row(15).substr(0, 3), "  \"");
}

TEST_F(MenuTest, ReadNameCopyUntilOpened)
{
    struct Case {
        const char* what;
        const char* keys;  // after "R"
        const char* shows; // a text the answer screen shows, or nullptr
    } cases[] = {
        {"abandoned", "\x15zz.dmp\x1b", nullptr},
        {"empty", "\x15\r", nullptr},
        {"refused", "\x15x.dump\r", "has more than 3 characters in the extension."},
        {"not there", "\x15none.dmp\r", "No such file or directory."},
        // neither blocks nor reads: refused by name
        {"a folder",
         "\x15"
         "adir\r",
         "adir is not a file."},
        {"a FIFO",
         "\x15"
         "fifo.dmp\r",
         "fifo.dmp is not a file."},
    };
    ASSERT_EQ(mkdir("adir", 0700), 0);
    ASSERT_EQ(mkfifo("fifo.dmp", 0600), 0);
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        TestKeys("R");
        TestKeys(c.keys);
        Draw();
        if (c.shows) {
            EXPECT_TRUE(TestShows(c.shows)) << TestScreen();
            if (strncmp(c.what, "a ", 2) == 0 || strcmp(c.what, "not there") == 0) {
                EXPECT_EQ(TestRowTrim(12).substr(0, 11), "Can't open ");
                EXPECT_EQ(TestRowTrim(14), Centred(c.shows));
            }
            TestKeys(" ");
            Draw();
        }
        EXPECT_STREQ(Settings.rdumpname, "glytab.dmp");
        EXPECT_EQ(Row(12), "R - Read from file");
        EXPECT_EQ(DumpIn, nullptr);
    }
}

TEST_F(MenuTest, WriteNameAndOverwrite)
{
    Records(2);
    WriteAll("glytab.dmp", "old\r\n");
    TestKeys("F\r");
    Draw();
    EXPECT_EQ(TestRowTrim(11), Centred("glytab.dmp exists."));
    EXPECT_EQ(TestRowTrim(13), Centred("It is 5 bytes long."));
    EXPECT_EQ(TestRowTrim(25), "Press ESC to exit; any other key to overwrite.");
    TestKeys("F\r\x1b"); // keep it: back in the menu
    Draw();
    EXPECT_EQ(Row(8), "F - dump 2 records to File");
    EXPECT_EQ(ReadAll("glytab.dmp"), "old\r\n");
    TestKeys("F\r ");
    Draw();
    EXPECT_EQ(ReadAll("glytab.dmp"), CrLf(BufferText()));

    // A name that cannot be opened changes nothing.
    TestKeys("F\x15nodir/x.dmp\r");
    Draw();
    EXPECT_EQ(TestRowTrim(12), "Can't open nodir/x.dmp");
    EXPECT_EQ(TestRowTrim(14), Centred("No such file or directory."));
    TestKeys(" ");
    Draw();
    EXPECT_STREQ(Settings.rdumpname, "glytab.dmp");

    // A folder is refused by name, never offered for overwriting.
    ASSERT_EQ(mkdir("out", 0700), 0);
    TestKeys("F\x15out\r");
    Draw();
    EXPECT_EQ(TestRowTrim(12), "Can't open out");
    EXPECT_EQ(TestRowTrim(14), Centred("out is not a file."));
    EXPECT_FALSE(TestShows("exists."));
    TestKeys(" ");
    Draw();
    EXPECT_STREQ(Settings.rdumpname, "glytab.dmp");

    // A new name becomes the setting once the file is open.
    TestKeys("F\x15"
             "b.dmp\r");
    Draw();
    EXPECT_STREQ(Settings.rdumpname, "b.dmp");
    EXPECT_EQ(ReadAll("b.dmp"), CrLf(BufferText()));
}

TEST_F(MenuTest, FileAfterDownload)
{
    MeterSim* m = SimAttach(0, SimOneTouch);
    (void)m;
    TestKeys("Q");
    TestKeys("F\r");
    Draw();
    EXPECT_EQ(DumpBuffer.Count, 50);
    std::string csv = ReadAll("glytab.csv");
    EXPECT_EQ(csv.substr(0, 27), "03/29/96,6:53:00 PM,117.00\r");
    EXPECT_EQ(Row(8), "F - dump 49 records to File");
}

TEST_F(MenuTest, FailedDownloadLeavesOldFile)
{
    SimAttach(0, SimOneTouch)->faults.silent = true;
    WriteAll("glytab.dmp", "old\r\n");
    TestKeys("F\r ");
    TestKeysWhenShown("Waiting on meter", "\x1b");
    Draw();
    EXPECT_EQ(DumpBuffer.Count, 0);
    EXPECT_EQ(ReadAll("glytab.dmp"), "old\r\n");
    EXPECT_EQ(Row(8), "F - dump to File");
    // And a new file is not left behind empty.
    TestKeys("F\x15new.dmp\r");
    TestKeysWhenShown("Waiting on meter", "\x1b");
    Draw();
    EXPECT_FALSE(Exists("new.dmp"));
    EXPECT_FALSE(SafeIsOpen(&DumpOut));
}

TEST_F(MenuTest, ScreenAfterDownload)
{
    SimAttach(0, SimProfile);
    TestKeys("S");
    Draw();
    EXPECT_EQ(DumpBuffer.DumpMeter, 2);
    EXPECT_EQ(TestRowTrim(25).substr(0, 6), "(1 of ");
    TestKeys("\x1bG"); // the graph menu, then back
    Draw();
    EXPECT_EQ(Row(17), "X - eXit");
}

} // namespace
