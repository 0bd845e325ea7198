// The PNG writer: what it writes, to a file and to memory, decodes (by
// libpng's reader) to the colours it was given; a write that fails says so.
#include "platform/vga/pngwrite.h"
#include "platform/vga/vgadev.h"
#include "support/testvga.h"
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Every colour in every place: (x * 7 + y * 3 + x / 5) mod 16.
uint8_t Colour(int x, int y) { return (uint8_t)((x * 7 + y * 3 + x / 5) % 16); }
void Fill(const void* w, int y, uint8_t* px)
{
    for (int x = 0; x < *static_cast<const int*>(w); x++)
        px[x] = Colour(x, y);
}

std::string TmpPath(const char* name) { return testing::TempDir() + name; }

void ExpectPicture(const std::string& path, int w, int h)
{
    std::vector<uint32_t> rgb;
    int gw = 0, gh = 0;
    ASSERT_TRUE(TestReadPng(path, &rgb, &gw, &gh)) << path;
    ASSERT_EQ(gw, w);
    ASSERT_EQ(gh, h);
    int wrong = 0;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            wrong += rgb[(size_t)y * w + x] != VgaPalette[Colour(x, y)];
    EXPECT_EQ(wrong, 0) << path;
}

TEST(PngWrite, FileAndMemoryDecodeToTheColoursGiven)
{
    struct {
        int w, h, level;
    } cases[] = {{2, 1, 1}, {6, 5, 9}, {640, 350, 3}, {1280, 3, 1}};
    for (auto& c : cases) {
        PngPicture pic = {c.w, c.h, Fill, &c.w};
        std::string file = TmpPath("pngwrite-file.png");
        FILE* f = fopen(file.c_str(), "wb");
        ASSERT_TRUE(f);
        EXPECT_EQ(PngWriteFile(f, pic, c.level), 0);
        fclose(f);
        ExpectPicture(file, c.w, c.h);

        std::string mem = "left over";
        EXPECT_EQ(PngWriteMem(&mem, pic, c.level), 0);
        std::string copy = TmpPath("pngwrite-mem.png");
        f = fopen(copy.c_str(), "wb");
        ASSERT_TRUE(f);
        fwrite(mem.data(), 1, mem.size(), f);
        fclose(f);
        ExpectPicture(copy, c.w, c.h);
        remove(file.c_str());
        remove(copy.c_str());
    }
}

TEST(PngWrite, AFullDiskIsAnError)
{
    FILE* f = fopen("/dev/full", "wb");
    if (!f)
        GTEST_SKIP() << "no /dev/full";
    setvbuf(f, nullptr, _IONBF, 0); // each write meets the full disk
    int w = 640;
    EXPECT_NE(PngWriteFile(f, PngPicture{w, 350, Fill, &w}, 1), 0);
    fclose(f);
}

} // namespace
