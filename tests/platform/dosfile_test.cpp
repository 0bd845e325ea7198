// DOS text files: CR LF out, CR LF or LF in.
#include "platform/dosfile.h"
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

std::string TempPath(const char* name)
{
    return std::string(testing::TempDir()) + "/dos_" + std::to_string(getpid()) + "_" + name;
}

std::string Slurp(const std::string& path)
{
    std::string s;
    FILE* f = fopen(path.c_str(), "rb");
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
    EXPECT_EQ(DosSize(p.c_str()), 23);
    EXPECT_TRUE(DosExists(p.c_str()));
    unlink(p.c_str());
    EXPECT_FALSE(DosExists(p.c_str()));
    EXPECT_EQ(DosSize(p.c_str()), -1);
}

TEST(DosFile, ReadsCrLfAndLfAlike)
{
    std::string p = TempPath("r.txt");
    FILE* f = fopen(p.c_str(), "wb");
    fputs("a\r\nb\nccccc\r\nd", f);
    fclose(f);
    f = DosOpen(p.c_str(), "r");
    char buf[5];
    std::string got;
    while (DosGets(buf, sizeof buf, f))
        got += std::string(buf) + "|";
    fclose(f);
    // "ccccc\r\n" arrives in pieces of 4; the CR of the split CR LF is dropped.
    EXPECT_EQ(got, "a\n|b\n|cccc|c\n|d|");
    unlink(p.c_str());
}

TEST(DosFile, WriteErrorIsReported)
{
    FILE* f = fopen("/dev/full", "w");
    if (!f)
        GTEST_SKIP() << "no /dev/full";
    setvbuf(f, nullptr, _IONBF, 0);
    EXPECT_EQ(DosPuts("text\n", f), -1);
    fclose(f);
}

} // namespace
