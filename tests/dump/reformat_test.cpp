// Profile reformatting: the three field converters, and a whole dump read
// from a file rewritten into the simulated Profile's current formats.
#include <cstring>
#include <string>

#include "dump/buffer.h"
#include "dump/dumpline.h"
#include "dump/files.h"
#include "dump/reformat.h"
#include "meter/detect.h"
#include "meter/status.h"
#include "platform/dosfile.h"
#include "support/scen.h"
#include "base/settings.h"

namespace {

using ReformatTest = DumpScen;

// The record the converters build from.
DumpRec DumpRecord;

// Parses a record with the given time and reading.
void Rec(const char* date, const char* time, const char* reading)
{
    std::string l =
        std::string("\"SAT\",\"") + date + "\",\"" + time + "\",\"" + reading + "\", 00 0000";
    // A failed ASSERT_NE leaves only Rec, not the test that called it: the caller goes on with
    // whatever DumpRecord then holds.
    ASSERT_NE(ParseDumpLine(l.c_str(), {}, &DumpRecord), DlBad) << l;
}

TEST_F(ReformatTest, Dates)
{
    // RefmtDate swaps the first two numbers, with no target format set here. Blanks are dropped,
    // then the first number is padded with a blank and the others with a zero: "1 2/0 5/96 " is
    // read as 12, 05, 96 and gives " 5/12/96".
    struct {
        const char* in;
        const char* out;
    } ok[] = {
        {"03/30/96", "30/03/96"}, {"30/03/96", " 3/30/96"},    {" 3/30/96", "30/03/96"},
        {"1/2/3", " 2/01/03"},    {"1 2/0 5/96 ", " 5/12/96"},
    };
    for (auto& c : ok) {
        Rec(c.in, "08:25:00   ", "  134 ");
        char out[16];
        EXPECT_EQ(RefmtDate(out, DumpRecord, "line"), 0) << c.in;
        EXPECT_STREQ(out, c.out) << c.in;
    }
    // Refused are too few or too many numbers, an empty one, dashes between them, and more than
    // two digits in one: "1/2/34 5" has the year 345 once its blank is dropped.
    const char* bad[] = {"03/30",  "1/2/3/4", "123/1/96", "03-30-96", "/30/96",
                         "03/30/", "1/2/345", "1/2/34 5", "001/2/3"};
    for (const char* d : bad) {
        Rec(d, "08:25:00   ", "  134 ");
        char out[16];
        // Queued before the call, because RefmtDate waits for a key at its message before it
        // returns 1.
        TestKey(' ');
        EXPECT_EQ(RefmtDate(out, DumpRecord, "the line"), 1) << d;
        EXPECT_EQ(TestRowTrim(12), std::string(29, ' ') + "Can't reformat date:");
        EXPECT_EQ(TestRowTrim(14), Centred("the line"));
        EXPECT_EQ(TestRowTrim(25), "Press any key to abort.");
    }
}

TEST_F(ReformatTest, Times)
{
    // The AM/PM form writes the hours of midnight and noon as 0, so 12:15 becomes " 0:15:00 PM".
    // On the way back 12 counts as 0 and PM adds 12. Both forms fill 11 characters.
    struct {
        const char* fmt;
        const char* in;
        const char* out;
    } cases[] = {
        {"AM/PM ", "13:05:00   ", " 1:05:00 PM"}, {"AM/PM ", "00:30:00   ", " 0:30:00 AM"},
        {"AM/PM ", "12:15:00   ", " 0:15:00 PM"}, {"AM/PM ", "11:59:00   ", "11:59:00 AM"},
        {"24:00 ", " 1:05:00 PM", "13:05:00   "}, {"24:00 ", " 0:15:00 AM", " 0:15:00   "},
        {"24:00 ", " 0:15:00 PM", "12:15:00   "}, {"24:00 ", "12:00:00 AM", " 0:00:00   "},
    };
    for (auto& c : cases) {
        strcpy(MeterStatus.TimeFmt, c.fmt);
        Rec("03/30/96", c.in, "  134 ");
        char out[16];
        EXPECT_EQ(RefmtTime(out, DumpRecord, "line"), 0) << c.in;
        EXPECT_STREQ(out, c.out) << c.in;
    }
    Rec("03/30/96", "xx", "  134 ");
    TestKey(' ');
    char out[16];
    EXPECT_EQ(RefmtTime(out, DumpRecord, "line"), 1);
    EXPECT_TRUE(TestShows("Can't reformat time:"));
}

TEST_F(ReformatTest, Units)
{
    struct {
        const char* units;
        const char* in;
        const char* out;
    } cases[] = {
        {"MG/DL ", "MM 7.0 ", "  126 "},  {"MG/DL ", "C  5.6 ", "C 100 "},
        {"MG/DL ", "!  5.6 ", "! 100 "},  {"MG/DL ", "MM 6.8?", "  122?"},
        {"MMOL/L", "  134 ", "MM 7.4 "},  {"MMOL/L", "  123?", "MM 6.8?"},
        {"MMOL/L", "C 100 ", "C  5.6 "},  {"MMOL/L", "! 100 ", "!  5.6 "},
        {"MMOL/L", " HIGH ", " HIGH "},   {"MG/DL ", "! HIGH", "! HIGH"},
        {"MG/DL ", "I  2.5 ", "I  2.5 "}, {"MG/DL ", "I 045 ", "I 045 "},
        {"MMOL/L", "I  12 ", "I  12 "},
    };
    for (auto& c : cases) {
        strcpy(MeterStatus.Units, c.units);
        Rec("03/30/96", "08:25:00   ", c.in);
        char out[16];
        EXPECT_EQ(RefmtUnits(out, DumpRecord, "line"), 0) << c.in;
        EXPECT_STREQ(out, c.out) << c.in;
    }
    // A value too large for the field is refused, not overflowed.
    strcpy(MeterStatus.Units, "MG/DL ");
    Rec("03/30/96", "08:25:00   ", "MM9999999999.9");
    TestKey(' ');
    char out[16];
    EXPECT_EQ(RefmtUnits(out, DumpRecord, "line"), 1);
    EXPECT_TRUE(TestShows("Can't reformat units:"));
}

TEST_F(ReformatTest, WholeDumpToCurrentFormats)
{
    MeterSim* m = SimAttach(0, SimProfile); // mg/dL, M.D.Y, AM/PM
    (void)m;
    DumpIn =
        DosOpen((std::string(GLYTAB_SOURCE_DIR) + "/tests/fixtures/dump/profile.dmp").c_str(), "r");
    ASSERT_NE(DumpIn, nullptr);
    ReadDump();
    ASSERT_EQ(DumpBuffer.Count, 5);
    // Neither 0 nor 1, so a ReformatDump that never returned can't pass for one that did.
    int rc = -1;
    EXPECT_FALSE(Run([&] { rc = ReformatDump(); }));
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(BufferText() + "\n", Fixture("profile_mgdl.txt"));
    EXPECT_STREQ(WaitText, "Waiting on meter");
}

TEST_F(ReformatTest, SameFormatsLeaveDumpAlone)
{
    MeterSim* m = SimAttach(0, SimProfile);
    // These three settings match the formats the dump is already in, so no field needs converting.
    m->set.units = 1;
    m->set.dateFmt = 1;
    m->set.timeFmt = 1;
    m->set.lang = '2'; // the language alone differs
    DumpIn =
        DosOpen((std::string(GLYTAB_SOURCE_DIR) + "/tests/fixtures/dump/profile.dmp").c_str(), "r");
    ReadDump();
    std::string before = BufferText();
    int rc = -1;
    EXPECT_FALSE(Run([&] { rc = ReformatDump(); }));
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(BufferText(), before);
}

TEST_F(ReformatTest, BadLineFailsTheWholeDump)
{
    SimAttach(0, SimProfile);
    std::string text = Fixture("profile.dmp");
    text.replace(text.find("C  5.6 "), 7, "X  5.6 ");
    WriteAll("bad.dmp", text);
    // The changed line still carries its old checksum. With checking off ReadDump stores it, and
    // the refusal is left to ReformatDump.
    Settings.checksum = 0;
    DumpIn = DosOpen("bad.dmp", "r");
    ReadDump();
    // Queued only after ReadDump, so the message that uses up this key comes from ReformatDump.
    TestKeysWhenShown("Bad dump line:", " ");
    int rc = -1;
    EXPECT_FALSE(Run([&] { rc = ReformatDump(); }));
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(TestKeysLeft(), 0);
}

} // namespace
