// Dump files: raw and QuattroPro output compared byte for byte, reading raw
// files back (and damaged ones), file names, and output that replaces the
// old file only when complete.
#include <csignal>
#include <cstring>
#include <string>
#include <sys/resource.h>

#include "dump/buffer.h"
#include "dump/dumpline.h"
#include "dump/files.h"
#include "dump/filehelp.h"
#include "menus/dumpmenu.h"
#include "platform/dosfile.h"
#include "support/scen.h"
#include "base/settings.h"

namespace {

using FilesTest = DumpScen;

std::string FixturePath(const char* name)
{
    return std::string(GLYTAB_SOURCE_DIR) + "/tests/fixtures/dump/" + name;
}

// ReadDump on a file; false when it could not be opened.
bool Read(const std::string& path)
{
    DumpIn = DosOpen(path.c_str(), "r");
    if (!DumpIn)
        return false;
    // ReadDump takes its input from the global DumpIn and reports nothing here: true means only
    // that the file opened, so the tests judge the reading by DumpBuffer, Settings and the screen.
    ReadDump();
    return true;
}

// Format 0 writes raw lines and 1 the QuattroPro form, from whatever DumpBuffer holds. A failed
// ASSERT leaves just this helper; the calling test runs on.
void Write(const char* name, int format)
{
    Settings.dump = int16_t(format);
    ASSERT_EQ(SafeOpen(&DumpOut, name), 0);
    WriteDump();
}

TEST_F(FilesTest, RawAndQuattroProByteForByte)
{
    ASSERT_TRUE(Read(FixturePath("onetouch.dmp")));
    EXPECT_EQ(TestKeysLeft(), 0);
    // The $ codes are stored as read, not expanded, so that the raw output can give the title line
    // back unchanged.
    EXPECT_STREQ(Settings.GraphTitle, "Week of $mo/$dy");
    EXPECT_STREQ(Settings.DumpTitle, "Week of $mo/$dy");
    EXPECT_EQ(DumpBuffer.Count, 7);
    EXPECT_EQ(DumpBuffer.DumpMeter, 1);
    EXPECT_EQ(Settings.meter, 1);
    EXPECT_EQ(DumpIn, nullptr); // closed after reading

    Write("out.dmp", 0);
    EXPECT_EQ(ReadAll("out.dmp"), Fixture("onetouch.dmp"));
    Write("out.csv", 1);
    EXPECT_EQ(ReadAll("out.csv"), Fixture("onetouch.csv"));
    // Just this setting changes between the two QuattroPro runs, so the difference between the two
    // fixtures is its effect.
    Settings.ckerrhi = 1;
    Write("all.csv", 1);
    EXPECT_EQ(ReadAll("all.csv"), Fixture("onetouch_all.csv"));
    EXPECT_FALSE(SafeIsOpen(&DumpOut));

    Settings.ttlIO = 1; // no title line
    Write("nottl.dmp", 0);
    std::string raw = Fixture("onetouch.dmp");
    // Dropping everything up to the first line feed removes the title, so the rest must match to
    // the byte.
    EXPECT_EQ(ReadAll("nottl.dmp"), raw.substr(raw.find('\n') + 1));
}

TEST_F(FilesTest, RoundTripKeepsLinesMeterAndTitle)
{
    ASSERT_TRUE(Read(FixturePath("profile.dmp")));
    EXPECT_EQ(DumpBuffer.DumpMeter, 2);
    EXPECT_EQ(DumpBuffer.LineLetter, 'I');
    // The fixture has no title line of its own; the title set here is what puts a TTL line in
    // front of otherwise identical output.
    strcpy(Settings.GraphTitle, "Profile $Yr");
    // Taken before Restart, so that the lines compared after it must have come from p.dmp and not
    // from the first reading.
    std::string before = BufferText();
    Write("p.dmp", 0);
    EXPECT_EQ(ReadAll("p.dmp"), "TTL:Profile $Yr\r\n" + Fixture("profile.dmp"));

    Restart();
    ASSERT_TRUE(Read("p.dmp"));
    EXPECT_EQ(TestKeysLeft(), 0);
    EXPECT_EQ(BufferText(), before);
    EXPECT_EQ(DumpBuffer.DumpMeter, 2);
    EXPECT_EQ(Settings.meter, 2);
    EXPECT_STREQ(DumpBuffer.DumpCmd, "DMI");
    EXPECT_STREQ(Settings.GraphTitle, "Profile $Yr");
    EXPECT_EQ(DumpBuffer.Expected, 4);
    EXPECT_EQ(DumpBuffer.FirstRec, 1);
}

TEST_F(FilesTest, LineEndsAndTitles)
{
    ASSERT_TRUE(Read(FixturePath("onetouch_lf.dmp")));
    std::string crlf;
    {
        // The text of the LF file is kept as a copy, because the CR LF file is then read into the
        // same buffer. Equal text shows that no CR stays on the stored lines.
        std::string lf = BufferText();
        Restart();
        ASSERT_TRUE(Read(FixturePath("onetouch.dmp")));
        EXPECT_EQ(BufferText(), lf);
    }
    // A long title is cut to 66; with ttlIO 1 the title line is skipped.
    std::string body = Fixture("onetouch.dmp");
    // Takes off the fixture's own title, so that the long one put in front is the file's only
    // title line.
    body = body.substr(body.find('\n') + 1);
    Restart();
    WriteAll("t.dmp", "TTL:" + std::string(80, 'x') + "\r\n" + body);
    ASSERT_TRUE(Read("t.dmp"));
    EXPECT_EQ(std::string(Settings.GraphTitle), std::string(66, 'x'));
    Restart();
    Settings.ttlIO = 1;
    strcpy(Settings.GraphTitle, "kept");
    ASSERT_TRUE(Read("t.dmp"));
    EXPECT_STREQ(Settings.GraphTitle, "kept");
    // The skipped title line is still recognised as one: it is neither stored as a record nor
    // taken for the header, so the count stays at 7.
    EXPECT_EQ(DumpBuffer.Count, 7);
}

TEST_F(FilesTest, BadHeaderPassedOver)
{
    // Without its header the first record is taken for it and refused;
    // the next record then becomes line 0 and is checked as the header.
    std::string body = Fixture("onetouch.dmp");
    // The first "FRI" starts the first record, so cutting there removes both the title and the
    // header.
    size_t rec = body.find("\"FRI\"");
    WriteAll("nohdr.dmp", body.substr(rec));
    std::string cks;
    TestOnIdle([&] {
        if (TestShows("Checksum doesn't match"))
            cks = TestRowTrim(12);
    });
    TestKeysWhenShown("Checksum doesn't match", " "); // the first record, as header
    TestKeysWhenShown("Bad dump header line:", " ");
    TestKeysWhenShown("Checksum doesn't match", " "); // the second, now line 0
    EXPECT_FALSE(Run([] { ASSERT_TRUE(Read("nohdr.dmp")); })) << TestScreen();
    EXPECT_NE(cks.find("Checksum doesn't match for dump header record.  Computed "),
              std::string::npos)
        << cks;
    EXPECT_EQ(TestKeysLeft(), 0);
    EXPECT_EQ(DumpBuffer.FirstRec, 0);
    EXPECT_EQ(DumpBuffer.Count, 5); // the first record went as the header
    EXPECT_EQ(std::string(DumpBuffer.Lines[0]).substr(0, 5), "\"THU\"");
}

TEST_F(FilesTest, DamagedFiles)
{
    Settings.checksum = 0; // one message per damaged line would be noise here
    // The first line of each text is refused as the header and dropped, so the count is one less
    // than the lines read. Lines are cut at 255 characters: 10000 make 39 full pieces and one of
    // 55, 40 in all, and 39 stay. In the last case the b line is dropped, and the 256 c's leave
    // pieces of 255 and 1.
    struct Case {
        const char* what;
        // A std::string built with an explicit length, because a plain literal would end at the
        // first NUL.
        std::string text;
        const char* keys; // answers to the messages, in order
        int count;        // lines kept
        int firstLen;     // length of line 0, -1 not checked
    } cases[] = {
        {"empty file", "", "\x1b", 0, -1},
        {"title only", "TTL:x\r\n", " ", 0, -1},
        {"binary bytes", std::string("\x01\xff\x80\r\x07zz\n\x1b[2J\xfe\n", 14), " ", 1, 5},
        {"NULs", std::string("ab\0cd\n\0\0\0\nxy\n", 13), " ", 2, 0},
        {"10000-character line", std::string(10000, 'a') + "\n", " ", 39, 255},
        {"255 characters then CR LF",
         std::string(255, 'b') + "\r\n" + std::string(256, 'c') + "\r\n", " ", 2, 255},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        // Repeated after Restart, so each case runs without checksum messages whatever Restart
        // does to the settings.
        Settings.checksum = 0;
        WriteAll("d.dmp", c.text);
        // Each key waits for its own showing of the message, so the length of keys is also the
        // number of times it must appear; the TestKeysLeft check below catches a message that
        // never came.
        for (const char* k = c.keys; *k; ++k)
            TestKeysWhenShown("Bad dump header line:", std::string(1, *k).c_str());
        ASSERT_TRUE(Read("d.dmp"));
        EXPECT_EQ(TestKeysLeft(), 0);
        EXPECT_EQ(DumpBuffer.Count, c.count);
        if (c.firstLen >= 0 && DumpBuffer.Count) {
            EXPECT_EQ(int(strlen(DumpBuffer.Lines[0])), c.firstLen);
        }
        EXPECT_EQ(DumpIn, nullptr);
    }
}

TEST_F(FilesTest, SeveralMegabytesStopAtTheLimit)
{
    std::string body = Fixture("onetouch.dmp");
    size_t rec = body.find("\"FRI\"");
    // Title and header stay, so the header parses; after them one valid record is repeated until
    // the text reaches 3 << 20 = 3145728 bytes.
    std::string text = body.substr(0, rec);
    std::string line = body.substr(rec, body.find('\n', rec) + 1 - rec);
    while (text.size() < 3u << 20)
        text += line;
    WriteAll("big.dmp", text);
    TestKeysWhenShown("Dump buffer is full (limit = 256).", " \x1b");
    ASSERT_TRUE(Read("big.dmp"));
    EXPECT_EQ(TestKeysLeft(), 0);
    // The limit counts the header too, so 255 copies of the record are kept.
    EXPECT_EQ(DumpBuffer.Count, 256);
    EXPECT_FALSE(TestShows("Dump length incorrect"));
    EXPECT_EQ(DumpIn, nullptr);
}

TEST_F(FilesTest, ChecksumEscErasesWhatWasRead)
{
    std::string body = Fixture("onetouch.dmp");
    size_t p = body.find("08A6");
    // One digit of the stored checksum changes while the record's data stays intact, so the
    // computed value is still 08A6 and the message must show both.
    body.replace(p, 4, "08A7");
    WriteAll("c.dmp", body);
    TestKeysWhenShown("Checksum doesn't match for dump record 2.  Computed 08A6; read 08A7.",
                      "\x1b");
    ASSERT_TRUE(Read("c.dmp"));
    EXPECT_EQ(TestKeysLeft(), 0);
    // ESC discards the good header and record 1 as well, not just the damaged record. Read still
    // returns true, since the file did open.
    EXPECT_EQ(DumpBuffer.Count, 0);
    EXPECT_EQ(DumpIn, nullptr);
}

TEST_F(FilesTest, FileNameRules)
{
    // These include the limits: 8 characters and 3 in "12345678.123", an empty extension in "x.",
    // a drive prefix, and both kinds of slash.
    const char* good[] = {"a:data.dmp",       "./x.csv",      "..\\up.dmp",
                          "dir/sub/file.txt", "glytab.dmp",   "!#$%&'()",
                          "-^_{}~@`",         "12345678.123", "x."};
    for (const char* n : good)
        EXPECT_EQ(FNameRule(n), nullptr) << n;
    // The length rule holds for directory parts too, as "abcdefghi/x.dmp" shows. One leading ".."
    // passes in the list above, but a second one is refused here.
    struct {
        const char* name;
        const char* rule;
    } bad[] = {
        {".dmp", "nothing to the left of the period."},
        {"../../x", "nothing to the left of the period."},
        {"a.b.c", "more than one period."},
        {"abcdefghi.dmp", "more than 8 characters in the name part."},
        {"abcdefghi/x.dmp", "more than 8 characters in the name part."},
        {"x.dump", "more than 3 characters in the extension."},
        {"x*.dmp", "an illegal character."},
        {"my file", "an illegal character."},
        {"caf\xe9", "an illegal character."},
    };
    for (auto& b : bad) {
        const char* r = FNameRule(b.name);
        ASSERT_NE(r, nullptr) << b.name;
        EXPECT_STREQ(r, b.rule) << b.name;
    }
    // Queued before the call, because ChkFName waits for a key under its message. The message is
    // the name, then "has " and the text that FNameRule returned.
    TestKey(' ');
    EXPECT_EQ(ChkFName("x.dump"), 1);
    EXPECT_EQ(TestRowTrim(11), Centred("x.dump"));
    EXPECT_EQ(TestRowTrim(13), Centred("has more than 3 characters in the extension."));
    EXPECT_EQ(TestRowTrim(25), "Press any key to continue.");
}

TEST_F(FilesTest, TrimBlanks)
{
    struct {
        const char* in;
        const char* out;
    } cases[] = {
        {" 8:25:00 AM", "8:25:00 AM"},
        {"08:25:00   ", "08:25:00"},
        {"   ", ""},
        {"", ""},
        {" a b ", "a b"},
    };
    for (auto& c : cases) {
        // TrimBlanks works in place, so each literal is copied to a writable buffer first. Blanks
        // inside the text stay; a text of blanks alone becomes empty.
        char buf[32];
        strcpy(buf, c.in);
        TrimBlanks(buf);
        EXPECT_STREQ(buf, c.out);
    }
}

TEST_F(FilesTest, AbandonedOutputLeavesOldFile)
{
    WriteAll("old.dmp", "old contents\r\n");
    ASSERT_EQ(SafeOpen(&DumpOut, "old.dmp"), 0);
    SafePuts(&DumpOut, "half a dump");
    // Closing this way, without WriteDump having finished the output, throws the half-written text
    // away instead of putting it under the real name.
    CloseDumpFiles(); // a failed download
    EXPECT_EQ(ReadAll("old.dmp"), "old contents\r\n");
    ASSERT_EQ(SafeOpen(&DumpOut, "new.dmp"), 0);
    CloseDumpFiles();
    EXPECT_FALSE(Exists("new.dmp")); // no empty file either
}

TEST_F(FilesTest, WriteErrorIsShownAndOldFileKept)
{
    ASSERT_TRUE(Read(FixturePath("onetouch.dmp")));
    WriteAll("glytab.dmp", "old contents\r\n");
    // Files may not grow past 100 bytes: the write fails as on a full disk.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit old, lim;
    getrlimit(RLIMIT_FSIZE, &old);
    lim = old;
    // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft one again afterwards.
    lim.rlim_cur = 100;
    setrlimit(RLIMIT_FSIZE, &lim);
    TestKey(' ');
    Settings.dump = 0;
    int rc = SafeOpen(&DumpOut, "glytab.dmp");
    if (rc == 0)
        WriteDump();
    // Restored before any check: an ASSERT that failed earlier would return with the 100-byte
    // limit still in force for every later test in the process.
    setrlimit(RLIMIT_FSIZE, &old);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(TestRowTrim(12), Centred("Can't write glytab.dmp"));
    // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of ending the process,
    // and the message must carry that error's own text.
    EXPECT_EQ(TestRowTrim(14),
              Centred(std::string(strerror(EFBIG)) + "; the file was left as it was."));
    EXPECT_EQ(ReadAll("glytab.dmp"), "old contents\r\n");
    EXPECT_FALSE(SafeIsOpen(&DumpOut));
}

} // namespace
