// The companions' bounded input reader: regular files up to the limit, a
// clear refusal for everything else, and never a wait on a FIFO.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "companion/infile.h"
#include "support/fixture.h"
#include "support/tempdir.h"

namespace {

// The limit is inclusive: small.dmp holds 11 bytes, so it passes with a limit of 11 and fails with
// 10. The row for "-" counts on the working directory holding no file of that name.
TEST(InputFile, RegularFilesUpToTheLimitAndNothingElse)
{
    TempDir tmp("glytab-infile");
    std::string small = "TTL:\r\nline\n", mib(InputMax, 'x');
    PutFile(tmp / "small.dmp", small);
    PutFile(tmp / "empty.dmp", "");
    PutFile(tmp / "mib.dmp", mib);
    PutFile(tmp / "over.dmp", mib + "x");
    ASSERT_EQ(mkfifo((tmp / "fifo").c_str(), 0600), 0);
    ASSERT_EQ(mkdir((tmp / "dir").c_str(), 0700), 0);
    struct Case {
        std::string name;
        size_t max;
        bool ok;
        std::string bytes, why;
    } cases[] = {
        {tmp / "small.dmp", InputMax, true, small, ""},
        {tmp / "empty.dmp", InputMax, true, "", ""},
        {tmp / "mib.dmp", InputMax, true, mib, ""},
        {tmp / "over.dmp", InputMax, false, "", "larger than 1 MiB"},
        {tmp / "small.dmp", 4, false, "", "larger than 4 bytes"},
        {tmp / "small.dmp", 11, true, small, ""},
        {tmp / "small.dmp", 10, false, "", "larger than 10 bytes"},
        // no writer: the open must not wait for one
        {tmp / "fifo", InputMax, false, "", "a FIFO, not a regular file"},
        {tmp / "dir", InputMax, false, "", "a folder, not a file"},
        {"/dev/zero", InputMax, false, "", "a device, not a regular file"},
        {"/dev/null", InputMax, false, "", "a device, not a regular file"},
        {tmp / "missing", InputMax, false, "", "can't open: No such file or directory"},
        // a name is a name: "-" is no standard input here
        {"-", InputMax, false, "", "can't open: No such file or directory"},
    };
    for (const Case& c : cases) {
        // bytes starts out filled, so that a refusal, which must give "", shows that the reader
        // clears it; why starts empty and must stay so on success.
        std::string bytes = "left over", why;
        EXPECT_EQ(ReadInputFile(c.name.c_str(), c.max, &bytes, &why), c.ok) << c.name;
        EXPECT_EQ(bytes, c.bytes) << c.name;
        EXPECT_EQ(why, c.why) << c.name;
    }
}

TEST(InputFile, GivesTheModeForTheSecretFilesCheck)
{
    TempDir tmp("glytab-infile");
    PutFile(tmp / "s", "x\n");
    // Equality with the whole value means that the mode comes without the file type bits; each of
    // these modes leaves the owner able to read.
    for (unsigned mode : {0600u, 0640u, 0400u}) {
        ASSERT_EQ(chmod((tmp / "s").c_str(), mode), 0);
        std::string bytes, why;
        unsigned got = 0;
        EXPECT_TRUE(ReadInputFile((tmp / "s").c_str(), InputMax, &bytes, &why, &got)) << why;
        EXPECT_EQ(got, mode);
    }
}

// The standard input for the length of a test: fd 0 from the file.
struct StdinFrom {
    // A second descriptor for the original standard input, which keeps it open while fd 0 is
    // something else.
    int saved;
    explicit StdinFrom(const std::string& file)
    {
        saved = dup(0);
        int fd = open(file.c_str(), O_RDONLY);
        // dup2 closes the old fd 0 and puts the file in its place; fd itself can then go, as 0
        // holds the file open.
        dup2(fd, 0);
        close(fd);
    }
    ~StdinFrom()
    {
        dup2(saved, 0);
        close(saved);
    }
};

TEST(InputFile, StandardInputHasTheSameLimit)
{
    TempDir tmp("glytab-infile");
    // Newlines alone, so that each byte is a line and the two counts agree.
    std::string mib(InputMax, '\n');
    PutFile(tmp / "mib", mib);
    PutFile(tmp / "over", mib + "\n");
    std::vector<std::string> lines;
    std::string why;
    {
        StdinFrom in(tmp / "mib");
        EXPECT_TRUE(ReadInputLines("-", InputMax, &lines, &why)) << why;
        EXPECT_EQ(lines.size(), InputMax);
    }
    {
        StdinFrom in(tmp / "over");
        // lines still holds the InputMax entries of the block before, so finding it empty shows
        // that a refusal clears it.
        EXPECT_FALSE(ReadInputLines("-", InputMax, &lines, &why));
        EXPECT_EQ(why, "larger than 1 MiB");
        EXPECT_TRUE(lines.empty());
    }
    {
        // a device on the standard input is read, and bounded all the same
        StdinFrom in("/dev/zero");
        // /dev/zero has no end, so the call returns only because the reader stops once past the
        // limit.
        std::string bytes;
        EXPECT_FALSE(ReadInputStdin(InputMax, &bytes, &why));
        EXPECT_EQ(why, "larger than 1 MiB");
    }
}

TEST(InputFile, LinesAsTheDumpReaderSplitsThem)
{
    // An LF ends a line and takes one CR before it along; bytes after the last LF make a line too.
    // The NUL row needs explicit lengths: six bytes go in, and four are left without the LF and
    // one CR.
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"\n", {""}},
        {"a", {"a"}},
        {"a\r\nb\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        // a CR not before an LF stays, as does a NUL
        {"a\rb\r", {"a\rb\r"}},
        {std::string("a\0b\r\r\n", 6), {std::string("a\0b\r", 4)}},
        {"\r\n\r\n", {"", ""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InputLines(c.bytes), c.lines) << c.bytes;
}

TEST(InputFile, SizesAsMessagesGiveThem)
{
    EXPECT_EQ(InputSizeText(InputMax), "1 MiB");
    // 65536 is a whole number of KiB and is given so; 1000 is not, and stays in bytes.
    EXPECT_EQ(InputSizeText(64 << 10), "64 KiB");
    EXPECT_EQ(InputSizeText(1), "1 byte");
    EXPECT_EQ(InputSizeText(1000), "1000 bytes");
}

} // namespace
