// Dump line format: quoted fields, header parsing, checksums, the record
// parser's kinds and results.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dump/buffer.h"
#include "dump/dumpline.h"
#include "meter/status.h"
#include "select/range.h"
#include "base/settings.h"

namespace {

// The records the parser fills and matches against, kept as its callers
// keep theirs.
DumpRec DumpRecord, SavedRecord;

// The parser as the graph's walk calls it: the minutes while a range is in
// use, and the meter setting told of a Profile line.
int Parse(const char* line, int strip, int match)
{
    bool profile;
    // The parser gets a record to match only when asked; with a null pointer it parses the line
    // without comparing it.
    int r = ParseDumpLine(
        line, {.strip = strip, .match = match ? &SavedRecord : nullptr, .minutes = CurRange != 0},
        &DumpRecord, &profile);
    NoteProfile(profile);
    return r;
}

// The parser's surroundings are globals: the buffer, the settings, the range and the two records.
// They are set afresh before each test, and the buffer and range are cleared after it so that
// nothing reaches other tests.
class DumpLineTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        InitSettings();
        EraseDump();
        SetDumpCmd("DMP");
        CurRange = 0;
        memset(&DumpRecord, 0, sizeof DumpRecord);
        memset(&SavedRecord, 0, sizeof SavedRecord);
    }
    void TearDown() override
    {
        EraseDump();
        CurRange = 0;
    }
    // Stores a line as the buffer would receive it and checks it.
    int Check(const char* received)
    {
        EXPECT_EQ(AddDumpLine(received), 0);
        // The line's place in the buffer decides how its sum starts. The first line added has
        // index 0 and is summed as a header, so a test of record lines has to store a header
        // first.
        int i = DumpBuffer.Count - 1;
        return VfyCksum(int(strlen(DumpBuffer.Lines[i])), i);
    }
};

TEST_F(DumpLineTest, GetQField)
{
    char buf[16];
    const char* t = "x\"abc\",\"def\"";
    const char* p = GetQField(t, buf, 16);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(buf, "abc");
    // The result points just past the closing quote, here six characters in, so the next call can
    // go on from there.
    EXPECT_EQ(p, t + 6);
    p = GetQField(p, buf, 16);
    EXPECT_STREQ(buf, "def");
    EXPECT_EQ(*p, 0);
    EXPECT_EQ(GetQField(p, buf, 16), nullptr); // no further field

    // A field without a closing quote ends with the string, and the result then points at the
    // terminator.
    const char* open = "\"runs to the end";
    p = GetQField(open, buf, 16);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(buf, "runs to the end");
    EXPECT_EQ(p, open + strlen(open));

    // The size includes the terminator, so 16 leaves room for 15 characters; a longer field is
    // refused, not cut.
    EXPECT_NE(GetQField("\"123456789012345\"", buf, 16), nullptr);  // 15 fit
    EXPECT_EQ(GetQField("\"1234567890123456\"", buf, 16), nullptr); // 16 do not
    EXPECT_EQ(GetQField("no quotes", buf, 16), nullptr);
}

TEST_F(DumpLineTest, ParseHeader)
{
    const char* hdr =
        " 010,\"1234567\",\"ENGL.  \",\" M.D.Y.  \",\"AM/PM \",\"MG/DL \",\"F6\",\"F7\" 0ccd";
    ASSERT_EQ(ParseDumpHdr(hdr), 1);
    EXPECT_EQ(DumpBuffer.FirstRec, 1);
    EXPECT_EQ(DumpBuffer.Expected, 10);
    EXPECT_STREQ(MeterStatus.SerialNo, "1234567");
    EXPECT_STREQ(MeterStatus.Language, "ENGL.  ");
    EXPECT_STREQ(MeterStatus.DateFmt, " M.D.Y.  ");
    EXPECT_STREQ(MeterStatus.TimeFmt, "AM/PM ");
    EXPECT_STREQ(MeterStatus.Units, "MG/DL ");
    EXPECT_STREQ(DumpBuffer.HdrField6, "F6");
    EXPECT_STREQ(DumpBuffer.HdrField7, "F7");

    // The count follows the first blank and any blanks after it.
    ASSERT_EQ(ParseDumpHdr("x   42 \"a\"\"b\"\"c\"\"d\"\"e\"\"f\"\"g\""), 1);
    // The commas are not needed: the fields are found by their quotes alone, and text before the
    // first blank is passed over.
    EXPECT_EQ(DumpBuffer.Expected, 42);

    struct {
        const char* text;
    } bad[] = {
        {" 003,\"a\",\"b\",\"c\",\"d\",\"e\",\"f\" 1234"},                 // six fields
        {"003,\"a\",\"b\",\"c\",\"d\",\"e\",\"f\",\"g\""},                 // no blank
        {" 003,\"a\",\"b\",\"c\",\"d\",\"e\",\"f\",\"1234567890123456\""}, // 16 chars
        {""},
    };
    for (auto& b : bad) {
        // Set to 1 before each bad header, so that the 0 expected below can only come from the
        // parser.
        DumpBuffer.FirstRec = 1;
        EXPECT_EQ(ParseDumpHdr(b.text), 0) << b.text;
        EXPECT_EQ(DumpBuffer.FirstRec, 0) << b.text;
    }
}

// The count is three digits and at most the buffer's 256 lines; any other
// fails the header and is kept as written, never wrapped to 16 bits.
TEST_F(DumpLineTest, HeaderCountBounds)
{
    // 65592 is 65536 + 56, so cut to 16 bits it would pass as a count of 56. 0049 is a small
    // number but has four digits, and the last case is too long for any built-in integer type.
    const struct {
        const char* count;
        int ok;
        int expected;
        const char* bad;
    } cases[] = {
        {"256", 1, 256, ""},      {"000", 1, 0, ""},
        {"257", 0, 0, "257"},     {"999", 0, 0, "999"},
        {"0049", 0, 0, "0049"},   {"65592", 0, 0, "65592"},
        {"65535", 0, 0, "65535"}, {"99999999999999999999", 0, 0, "99999999999999999999"},
    };
    for (const auto& c : cases) {
        std::string hdr = std::string(" ") + c.count + ",\"a\",\"b\",\"c\",\"d\",\"e\",\"f\",\"g\"";
        EXPECT_EQ(ParseDumpHdr(hdr.c_str()), c.ok) << c.count;
        EXPECT_EQ(DumpBuffer.Expected, c.expected) << c.count;
        EXPECT_STREQ(DumpBuffer.BadCount, c.bad) << c.count;
    }
}

TEST_F(DumpLineTest, Checksums)
{
    // A 5 in place of the 4 raises the sum by one, from 0826 to 0827. In the message the read
    // digits keep the case they were stored in. Byte E9 counts as -23 where the 4 counted 52,
    // which takes 75 off and gives 07DB; counted as unsigned it would give 08DB.
    struct Case {
        const char* received; // as it arrives (index 1 unless header)
        int result;
        const char* detail;
    } cases[] = {
        {"P \"SAT\",\"03/30/96\",\"08:25:00   \",\"  134 \", 00 0826", 0, ""},
        {"\"SAT\",\"03/30/96\",\"08:25:00   \",\"  134 \", 00 0826", 0, ""}, // stored without "P "
        {"P \"SAT\",\"03/30/96\",\"08:25:00   \",\"  134 \", 00 0826", 0, ""},
        {"P \"SAT\",\"03/30/96\",\"08:25:00   \",\"  135 \", 00 0826", 1,
         "Computed 0827; read 0826."},
        {"P \"SAT\",\"03/30/96\",\"08:25:00   \",\"  134 \", 00 08aF", 1,
         "Computed 0826; read 08aF."},
        {"P \"SAT\",\"03/30/96\",\"08:25:00   \",\"  13\xe9 \", 00 07DB", 0,
         ""}, // signed bytes, upper case
        {"P abcd", 1, "Record is too short."},
    };
    // The header (index 0) starts from the letter's code.
    ASSERT_EQ(
        AddDumpLine(
            " 003,\"1234567\",\"ENGL.  \",\" M.D.Y.  \",\"AM/PM \",\"MG/DL \",\"F6\",\"F7\" 0CCD"),
        0);
    EXPECT_EQ(VfyCksum(int(strlen(DumpBuffer.Lines[0])), 0), 0);
    for (auto& c : cases) {
        // Emptied for each case, so a message left by an earlier one cannot satisfy the check.
        CksumDetail[0] = 0;
        EXPECT_EQ(Check(c.received), c.result) << c.received;
        if (c.result) {
            EXPECT_STREQ(CksumDetail, c.detail) << c.received;
        }
    }
    // Upper-case stored digits pass.
    EXPECT_EQ(Check("P \"SAT\",\"03/30/96\",\"08:25:00   \",\"  134 \", 00 0826"), 0);

    // A Profile line that the program composed, checked as "I" dump.
    EraseDump();
    // The command's last letter goes into the sum, so the same line has a different sum under DMI
    // than under DMP.
    SetDumpCmd("DMI");
    // Takes index 0, so that the line checked next is summed as a record.
    AddDumpLine(" hdr 0000");
    EXPECT_EQ(Check("\"Sat\",\"03/30/96\",\" 8:25:00 AM\",\"  134 \",  0 088d"), 0);

    // Checking off: nothing is looked at, even a short line.
    Settings.checksum = 0;
    // With checking on, a line this short would fail as the one in the table does.
    EXPECT_EQ(Check("P ab"), 0);
}

// The kind comes from the marker at the front of the reading, the status from how the reading
// turned out. They differ for "C 12?", a check solution whose status is a meter error.
struct ParseCase {
    const char* reading;
    int result;
    int kind;
    int status;
    double value;
};

TEST_F(DumpLineTest, ReadingKinds)
{
    // After an I, a decimal point makes a bolus, a leading zero a carbohydrate entry, and a plain
    // number insulin. The result does not tell whether the value has a fraction: "  5,6 " and "I
    // 2.5 " both give DlWhole. HIGH may be in lower case alone but not after the strip mark.
    const ParseCase cases[] = {
        {"  134 ", DlWhole, KindGlucose, KindGlucose, 134},
        {"  5,6 ", DlWhole, KindGlucose, KindGlucose, 5.6},
        {"MM 7.0 ", DlDecimal, KindGlucose, KindGlucose, 7.0},
        {" HIGH ", DlHigh, KindHigh, KindHigh, -1},
        {" high ", DlHigh, KindHigh, KindHigh, -1},
        {"! HIGH", DlStripHigh, KindStripHigh, KindStripHigh, -1},
        {"! 123 ", DlWhole, KindCheckStrip, KindCheckStrip, 123},
        {"!  5.6 ", DlDecimal, KindCheckStrip, KindCheckStrip, 5.6},
        {"C  5.6 ", DlDecimal, KindCheckSol, KindCheckSol, 5.6},
        {"C 123 ", DlWhole, KindCheckSol, KindCheckSol, 123},
        {"K 123 ", DlWhole, KindCheckSol, KindCheckSol, 123},
        {"I  2.5 ", DlWhole, KindBolus, KindBolus, 2.5},
        {"I 045 ", DlWhole, KindCarb, KindCarb, 45},
        {"I  12 ", DlWhole, KindInsulin, KindInsulin, 12},
        {"  12?", DlMeterErr, KindGlucose, KindMeterErr, 12},
        {"C 12?", DlMeterErr, KindCheckSol, KindMeterErr, 12},
        {"  1x2", DlBad, KindGlucose, KindGlucose, 0},
        {"! high", DlBad, KindCheckStrip, KindCheckStrip, 0},
    };
    for (const auto& c : cases) {
        // A value no reading here has: the HIGH cases must leave it at -1, while a number that
        // fails to parse must set it to 0.
        DumpRecord.Value = -1;
        std::string line =
            std::string("\"SAT\",\"03/30/96\",\"08:25:00   \",\"") + c.reading + "\", 00 0826";
        EXPECT_EQ(Parse(line.c_str(), 0, 0), c.result) << c.reading;
        EXPECT_EQ(DumpRecord.Kind, c.kind) << c.reading;
        EXPECT_EQ(DumpRecord.Status, c.status) << c.reading;
        EXPECT_DOUBLE_EQ(DumpRecord.Value, c.value) << c.reading;
        EXPECT_STREQ(DumpRecord.Reading, c.reading);
    }
    // Bad markers: Kind, Status and Value stay as they were.
    const char* badMarkers[] = {"MX 7.0", "X 12 ", "!x12 ", "Cx12 ", "Ix12 ", " x134", "", " "};
    for (const char* r : badMarkers) {
        // Set again for each marker, so that a write made before the marker is refused would show.
        DumpRecord.Kind = 7;
        DumpRecord.Status = 3;
        DumpRecord.Value = 9;
        std::string line =
            std::string("\"SAT\",\"03/30/96\",\"08:25:00   \",\"") + r + "\", 00 0826";
        EXPECT_EQ(Parse(line.c_str(), 0, 0), DlBad) << r;
        EXPECT_EQ(DumpRecord.Kind, 7) << r;
        EXPECT_EQ(DumpRecord.Value, 9) << r;
    }
}

TEST_F(DumpLineTest, FieldsAndEvents)
{
    // Only the letters after the first are lowered, so SAT becomes Sat but sat stays. Stripping
    // takes out the seconds when blanks or AM follow them; "08:25:30", which ends there, stays
    // whole. Events run from 0 to 15: 16, -1 and a blank field fail the line, while a letter reads
    // as 0.
    struct Case {
        const char* line;
        int strip;
        int result;
        const char* day;
        const char* time;
        int event;
    } cases[] = {
        {"\"SAT\",\"03/30/96\",\"08:25:00   \",\"  134 \", 00 0826", 0, 1, "Sat", "08:25:00   ", 0},
        {"\"sat\",\"03/30/96\",\"08:25:00   \",\"  134 \", 15 0826", 1, 1, "sat", "08:25   ", 15},
        {"\"SAT\",\"03/30/96\",\" 8:25:00 AM\",\"  134 \",  7 0826", 1, 1, "Sat", " 8:25 AM", 7},
        {"\"SAT\",\"03/30/96\",\"08:25:30\",\"  134 \", +3 0826", 1, 1, "Sat", "08:25:30", 3},
        {"\"SAT\",\"03/30/96\",\"08:25:00\",\"  134 \",x 0826", 0, 1, "Sat", "08:25:00", 0},
        {"\"SAT\",\"03/30/96\",\"08:25:00\",\"  134 \", 16 0826", 0, 0, nullptr, nullptr, 0},
        {"\"SAT\",\"03/30/96\",\"08:25:00\",\"  134 \", -1 0826", 0, 0, nullptr, nullptr, 0},
        {"\"SAT\",\"03/30/96\",\"08:25:00\",\"  134 \",   ", 0, 0, nullptr, nullptr, 0},
        {"\"SAT\",\"03/30/96\",\"08:25:00\",\"  134 \" 00 0826", 0, 0, nullptr, nullptr, 0},
        {"\"SAT\",\"03/30/96\",\"08:25:00\"", 0, 0, nullptr, nullptr, 0},
        {"\"SAT\",\"03/30/96\",\"08:25:00\",\"  134 ", 0, 0, nullptr, nullptr, 0},
        {"\"SAT\",\"03/30/96\",\"123456789012345\",\"  134 \", 0 0000", 0, 1, "Sat",
         "123456789012345", 0},
        {"\"SAT\",\"03/30/96\",\"1234567890123456\",\"  134 \", 0 0000", 0, 0, nullptr, nullptr, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Parse(c.line, c.strip, 0), c.result) << c.line;
        // A refused line leaves no promise about the record, so its fields are compared only on
        // success.
        if (c.result) {
            EXPECT_STREQ(DumpRecord.Day, c.day) << c.line;
            EXPECT_STREQ(DumpRecord.Time, c.time) << c.line;
            EXPECT_EQ(DumpRecord.Event, c.event) << c.line;
            EXPECT_STREQ(DumpRecord.Date, "03/30/96");
        }
    }
}

TEST_F(DumpLineTest, MatchingMode)
{
    strcpy(SavedRecord.Day, "sat");
    strcpy(SavedRecord.Date, "03/30/96");
    // Saved without seconds, so a line matches only if it is parsed with strip on as well. The day
    // is compared without regard to case.
    strcpy(SavedRecord.Time, "08:25   ");
    const char* same = "\"SAT\",\"03/30/96\",\"08:25:00   \",\"I  12 \", 1 0000";
    EXPECT_EQ(Parse(same, 1, 1), DlWhole);
    EXPECT_EQ(Parse(same, 0, 1), DlBad); // seconds kept: times differ
    EXPECT_EQ(Parse("\"SAT\",\"03/31/96\",\"08:25:00   \",\"I  12 \", 1 0000", 1, 1), DlBad);
    // Day, date and time must each agree; here the date and time do and the wrong day alone fails
    // the match.
    EXPECT_EQ(Parse("\"SUN\",\"03/30/96\",\"08:25:00   \",\"I  12 \", 1 0000", 1, 1), DlBad);
}

TEST_F(DumpLineTest, InsulinSetsMeterOnlyWhenUnknown)
{
    const char* line = "\"SAT\",\"03/30/96\",\"08:25:00   \",\"I  12 \", 1 0000";
    Settings.meter = 0;
    Parse(line, 0, 0);
    // The change is made by NoteProfile in the Parse helper. It fills in a meter not yet known and
    // leaves a chosen one alone, as the next case shows.
    EXPECT_EQ(Settings.meter, 2);
    Settings.meter = 1;
    Parse(line, 0, 0);
    EXPECT_EQ(Settings.meter, 1);
    Settings.meter = 0;
    Parse("\"SAT\",\"03/30/96\",\"08:25:00   \",\"  12 \", 1 0000", 0, 0);
    EXPECT_EQ(Settings.meter, 0);
}

TEST_F(DumpLineTest, MinutesOnlyWithRange)
{
    const char* line = "\"SAT\",\"03/30/96\",\" 1:05:00 PM\",\"  12 \", 1 0000";
    // A value no time of day gives, so it shows whether the parser wrote the minutes.
    DumpRecord.Minutes = -7;
    EXPECT_EQ(Parse(line, 0, 0), DlWhole);
    EXPECT_EQ(DumpRecord.Minutes, -7);
    CurRange = 1;
    EXPECT_EQ(Parse(line, 0, 0), DlWhole);
    // 1:05 PM is minute 785 of the day.
    EXPECT_EQ(DumpRecord.Minutes, 13 * 60 + 5);
    // A time that cannot be read spoils the line only while minutes are wanted; without a range in
    // use, the time is kept as text and not examined.
    EXPECT_EQ(Parse("\"SAT\",\"03/30/96\",\"xx\",\"  12 \", 1 0000", 0, 0), DlBad);
}

// The parser itself writes only the record it is handed: it tells of a
// Profile line and leaves the meter setting to its caller.
TEST_F(DumpLineTest, ParserTellsOfProfileLinesAndLeavesTheMeter)
{
    struct {
        const char* reading;
        const char* event;
        int result;
        bool profile;
    } cases[] = {
        {"I  12 ", "1", DlWhole, true},  {"I 045 ", "1", DlWhole, true},
        {"I  2.5 ", "1", DlWhole, true}, {"I  1x2", "1", DlBad, true}, // its value fails after
        {"I  12 ", "16", DlBad, false},                                // fails before the reading
        {"  134 ", "1", DlWhole, false}, {"MM 5.6 ", "1", DlDecimal, false},
    };
    for (const auto& c : cases) {
        std::string line = std::string("\"SAT\",\"03/30/96\",\"08:25:00   \",\"") + c.reading +
                           "\", " + c.event + " 0000";
        Settings.meter = 0;
        DumpRec mine{};
        // Starts as the opposite of the expected answer, so the parser has to write it in every
        // case, failures included.
        bool profile = !c.profile;
        EXPECT_EQ(ParseDumpLine(line.c_str(), {}, &mine, &profile), c.result) << line;
        EXPECT_EQ(profile, c.profile) << line;
        EXPECT_EQ(Settings.meter, 0) << line;
        // The reading's text is copied even when the line is then refused, as with event 16.
        EXPECT_STREQ(mine.Reading, c.reading);
    }
}

// The header and checksum forms for a caller that only looks: the dump
// buffer, the meter's status, the checksum setting and text stay as set.
TEST_F(DumpLineTest, LookingFormsWriteOnlyTheirOwnRecords)
{
    // The globals are first filled with values unlike those read below, so that a stray write by
    // the looking forms would show at the end.
    ASSERT_EQ(ParseDumpHdr(R"( 003,"OT1","FRAN.  "," D.M.Y.  ","24:00 ","MMOL/L","a","b" 0000)"),
              1);
    strcpy(CksumDetail, "kept");
    // CheckLineSum has to work out the sum even so; this setting turns off only VfyCksum.
    Settings.checksum = 0;

    DumpHdrRec h{};
    EXPECT_EQ(
        ReadDumpHdr(
            R"( 010,"OT20341157","ENGL.  "," M.D.Y.  ","AM/PM ","MG/DL ","000","0000" 0df0)", &h),
        1);
    EXPECT_EQ(h.FirstRec, 1);
    EXPECT_EQ(h.Expected, 10);
    EXPECT_STREQ(h.SerialNo, "OT20341157");
    EXPECT_STREQ(h.DateFmt, " M.D.Y.  ");
    EXPECT_STREQ(h.HdrField7, "0000");
    DumpHdrRec bad{};
    EXPECT_EQ(ReadDumpHdr(" 1000,\"a\"", &bad), 0);
    // The refused count goes into the caller's record, while the buffer's own BadCount must still
    // be empty at the end.
    EXPECT_STREQ(bad.BadCount, "1000");

    // the same record line under the two letters: only its own sums right
    const char* rec = R"("TUE","03/05/96"," 8:25:00 AM","  134 ", 00 086c)";
    char detail[64] = "";
    EXPECT_EQ(CheckLineSum(rec, int(strlen(rec)), 1, 'P', detail), 0);
    EXPECT_EQ(CheckLineSum(rec, int(strlen(rec)), 1, 'I', detail), 1);
    EXPECT_STREQ(detail, "Computed 0865; read 086c.");
    EXPECT_EQ(CheckLineSum("abc", 3, 1, 'P', detail), 1);
    EXPECT_STREQ(detail, "Record is too short.");

    // From here on the values are those of the first header and the settings made after it.
    EXPECT_EQ(DumpBuffer.Expected, 3);
    EXPECT_EQ(DumpBuffer.FirstRec, 1);
    EXPECT_STREQ(DumpBuffer.HdrField6, "a");
    EXPECT_STREQ(DumpBuffer.BadCount, "");
    EXPECT_STREQ(MeterStatus.SerialNo, "OT1");
    EXPECT_STREQ(MeterStatus.DateFmt, " D.M.Y.  ");
    EXPECT_STREQ(CksumDetail, "kept");
    EXPECT_EQ(Settings.checksum, 0);
}

} // namespace
