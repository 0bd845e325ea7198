// The dump header test: dump headers, damaged ones included, against the
// first lines of files of other kinds; nothing it looks through changes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dump/buffer.h"
#include "dump/dumpline.h"
#include "dump/isdump.h"
#include "meter/status.h"
#include "base/settings.h"

namespace {

// Each case runs with checksum checking on and then off, and must get the same answer both times:
// whether a line counts as a header doesn't depend on Settings.checksum.
TEST(IsDump, HeadersAgainstOtherFiles)
{
    struct {
        const char* cmd;
        // A std::string, so that a case can hold zero bytes. IsDumpHeader gets only the c_str()
        // pointer and no length.
        std::string line;
        bool header;
    } cases[] = {
        {"DMP", R"( 010,"OT20341157","ENGL.  "," M.D.Y.  ","AM/PM ","MG/DL ","000","0000" 0df0)",
         true},
        {"DMI", R"(   6,"PR00000042","ENGL.  "," M.D.Y.  ","AM/PM ","MG/DL ","001","0002" 0dbf)",
         true},
        // Damaged: a wrong checksum, or a field lost under a right one.
        {"DMP", R"( 001,"OT20341157","ENGL.  "," M.D.Y.  ","24:00 ","MG/DL ","000","0000" 0d97)",
         true},
        {"DMP", R"( 001,"OT20341157","ENGL.  "," M.D.Y.  ","24:00 ","MG/DL ","000" 0c66)", true},
        // Damaged both ways: nothing tells it from any other text.
        {"DMP", R"( 001,"OT20341157","ENGL.  "," M.D.Y.  ","24:00 ","MG/DL ","000" 0c67)", false},
        // Another meter's letter: its checksum is not this dump's.
        {"DMI", R"( 001,"OT20341157","ENGL.  "," M.D.Y.  ","24:00 ","MG/DL ","000" 0c66)", false},
        {"DMP", "date_time,local_time,kind,mg_dl,mmol_l,insulin,units,grams,event", false},
        {"DMP", "03/30/96,08:25:00,134.00", false},
        {"DMP", "\x89PNG\r", false},
        {"DMP", std::string("\x89PNG\r\x1a\0\0\0\rIHDR", 14), false},
        {"DMP",
         "\xdc\x04"
         "e\xaa\x1f\xad\x1dZ\xda\xe5\xac\x1b\x1e_\x13py",
         false},
        {"DMP", R"("TUE","03/05/96"," 8:25:00 AM","  134 ", 00 086c)", false},
        {"DMP", "", false},
    };
    InitSettings();
    for (int checking = 1; checking >= 0; --checking) {
        Settings.checksum = int16_t(checking);
        for (const auto& c : cases) {
            // Must come before the IsDumpHeader call, which is passed the LineLetter this sets.
            // The letter decides: the line ending in 0c66 is a header after DMP but not after DMI.
            SetDumpCmd(c.cmd);
            SCOPED_TRACE(c.line + (checking ? "" : " (checksums off)"));
            EXPECT_EQ(IsDumpHeader(c.line.c_str(), DumpBuffer.LineLetter), c.header);
        }
    }
    InitSettings();
}

TEST(IsDump, LeavesWhatItLooksThroughAsItWas)
{
    InitSettings();
    SetDumpCmd("DMP");
    // These values differ from those in both lines tried below, for instance 3 records against 10
    // and 1, so anything IsDumpHeader stored would show.
    ASSERT_EQ(ParseDumpHdr(R"( 003,"OT1","FRAN.  "," D.M.Y.  ","24:00 ","MMOL/L","a","b" 0000)"),
              1);
    strcpy(CksumDetail, "Computed 0001; read 0002.");
    // The test above shows that a wrong checksum counts even with checking off, so IsDumpHeader
    // must manage that without leaving this setting changed.
    Settings.checksum = 0;
    // One line that is taken as a header and one that isn't, so both outcomes are covered.
    for (const char* line :
         {R"( 010,"OT20341157","ENGL.  "," M.D.Y.  ","AM/PM ","MG/DL ","000","0000" 0df0)",
          R"( 001,"OT20341157","ENGL.  "," M.D.Y.  ","24:00 ","MG/DL ","000" 0c67)"}) {
        IsDumpHeader(line, DumpBuffer.LineLetter);
        EXPECT_EQ(DumpBuffer.Expected, 3);
        EXPECT_EQ(DumpBuffer.FirstRec, 1);
        EXPECT_STREQ(DumpBuffer.HdrField6, "a");
        EXPECT_STREQ(MeterStatus.SerialNo, "OT1");
        EXPECT_STREQ(MeterStatus.DateFmt, " D.M.Y.  ");
        EXPECT_STREQ(CksumDetail, "Computed 0001; read 0002.");
        EXPECT_EQ(Settings.checksum, 0);
    }
    InitSettings();
}

} // namespace
