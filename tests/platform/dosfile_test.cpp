// DOS text files: CR LF out, CR LF or LF in.
#include "platform/dosfile.h"
#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

// Checks the DOS text layer against real files made under the test temp directory, with the
// process id in each name so that parallel runs don't collide. Output goes through the Dos writers
// and is read back byte for byte, which shows where a CR was added. Input is checked by opening
// one path of each kind and comparing both the stream and the error code.
std::string TempPath(const char* name)
{
    return std::string(testing::TempDir()) + "/dos_" + std::to_string(getpid()) + "_" + name;
}

std::string Slurp(const std::string& path)
{
    std::string s;
    FILE* f = fopen(path.c_str(), "rb");
    // An int holds the result, so a byte FFh stays distinct from EOF.
    for (int c; (c = fgetc(f)) != EOF;)
        s += (char)c;
    fclose(f);
    return s;
}

TEST(DosFile, WritesCrLfAndRawBytes)
{
    std::string p = TempPath("w.txt");
    FILE* f = DosOpen(p.c_str(), "w");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(DosPuts("one\ntwo\n", f), 0);
    EXPECT_EQ(DosPrintf(f, "%s,%6.2f\n", "x", 1.5), 0);
    EXPECT_EQ(DosWrite("\x1b@\n", 3, f), 0);
    fclose(f);
    EXPECT_EQ(Slurp(p), "one\r\ntwo\r\nx,  1.50\r\n\x1b@\n");
    // 5 + 5 bytes for the two lines, 10 for the formatted one and 3 raw, each added CR counted.
    EXPECT_EQ(DosSize(p.c_str()), 23);
    EXPECT_TRUE(DosExists(p.c_str()));
    unlink(p.c_str());
    EXPECT_FALSE(DosExists(p.c_str()));
    EXPECT_EQ(DosSize(p.c_str()), -1);
}

TEST(DosFile, WriteErrorIsReported)
{
    FILE* f = fopen("/dev/full", "w");
    if (!f)
        GTEST_SKIP() << "no /dev/full";
    // Without a buffer the write reaches the full device inside DosPuts; buffered, the text would
    // wait for fclose and the error would come too late to be returned.
    setvbuf(f, nullptr, _IONBF, 0);
    EXPECT_EQ(DosPuts("text\n", f), -1);
    fclose(f);
}

// Only regular files are opened for reading; a FIFO without a writer
// comes back at once instead of blocking in the open.
TEST(DosFile, OpenInTakesOnlyRegularFiles)
{
    std::string file = TempPath("in.txt"), fifo = TempPath("in.fifo"), dir = TempPath("in.d");
    FILE* w = fopen(file.c_str(), "wb");
    fputs("a line\r\n", w);
    fclose(w);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    struct {
        std::string path;
        int err;
    } cases[] = {
        {file, 0},
        {fifo, DosNotFile},
        {dir, DosNotFile},
        {"/dev/null", DosNotFile},
        {TempPath("none"), ENOENT},
    };
    for (auto& c : cases) {
        int err = 0;
        FILE* f = DosOpenIn(c.path.c_str(), &err);
        EXPECT_EQ(f != nullptr, c.err == 0) << c.path;
        EXPECT_EQ(err, c.err) << c.path;
        // A missing path gives false here: it fails to open, but with ENOENT.
        EXPECT_EQ(DosNotAFile(c.path.c_str()), c.err == DosNotFile) << c.path;
        if (f) {
            char buf[32];
            ASSERT_NE(fgets(buf, sizeof buf, f), nullptr);
            EXPECT_STREQ(buf, "a line\r\n"); // reads block as usual again
            fclose(f);
        }
    }
    unlink(file.c_str());
    unlink(fifo.c_str());
    rmdir(dir.c_str());
}

} // namespace
