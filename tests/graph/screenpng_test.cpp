// Screen graphs of both meters as PNG pages, compared pixel for pixel with
// the golden pages in tests/fixtures/graph. GLYTAB_WRITE_FIXTURES=1 writes
// the golden pages anew from this run (look at them before keeping them).
#include "graph/drawgraph.h"
#include "graph/graphtest.h"
#include "graph/title.h"
#include "dump/buffer.h"
#include "dump/files.h"
#include "platform/console/console.h"
#include "platform/dosfile.h"
#include "platform/vga/vgadev.h"
#include "base/settings.h"
#include "support/testcon.h"
#include "support/testvga.h"
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

std::string Fixture(const std::string& name)
{
    return std::string(GLYTAB_SOURCE_DIR) + "/tests/fixtures/graph/" + name;
}

// n readings of every category, hours apart, with the Profile's
// carbohydrate, insulin and bolus entries at the moment of many of them.
std::vector<std::string> Mixed(int n, bool profile)
{
    std::vector<std::string> v;
    for (int k = 0; k < n; k++) {
        // Readings start at 06:00 on 1 March and lie 157 minutes apart, so the time of day drifts
        // from reading to reading. For k = 7 this gives 360 + 1099 = 1459 minutes, which becomes
        // 03/02 at 00:19.
        int min = 6 * 60 + k * 157;
        char date[16], time[32], rd[16];
        snprintf(date, sizeof date, "03/%02d/96", 1 + min / 1440);
        min %= 1440;
        // The Profile form is a 24-hour time padded with three blanks, the other a 12-hour time
        // with AM or PM. Adding 11 before the modulo turns hour 0 into 12 and hour 13 into 1.
        if (profile)
            snprintf(time, sizeof time, "%02d:%02d:00   ", min / 60, min % 60);
        else
            snprintf(time, sizeof time, "%2d:%02d:00 %s", (min / 60 + 11) % 12 + 1, min % 60,
                     min < 720 ? "AM" : "PM");
        int value = 55 + (k * 53) % 250;
        // The first test that matches decides the form of the reading. Twelve readings are enough
        // to meet all four: k = 4 gives the C form, 7 the ! form, 11 the ? form, and the rest are
        // plain values.
        if (k % 9 == 4)
            snprintf(rd, sizeof rd, "C %3d ", 100 + k % 20);
        else if (k % 13 == 7)
            snprintf(rd, sizeof rd, "! %3d ", 150 + k % 10);
        else if (k % 17 == 11)
            snprintf(rd, sizeof rd, "  %2d? ", 10 + k % 50);
        else
            snprintf(rd, sizeof rd, "  %3d ", value);
        const char* day = profile ? "Sat" : "SAT";
        // In the Profile dump the event runs through 0 to 15; otherwise only every third reading
        // has k % 16 and the rest have 0, so k = 18 gets event 2 and k = 19 none.
        v.push_back(Rec(date, time, rd, profile ? k % 16 : k % 3 ? 0 : k % 16, day));
        if (!profile)
            continue;
        // The three tests below are independent, so one moment can carry two entries: k = 12 adds
        // both "I 032 " and "I  5.5 " after its reading.
        char c[16];
        if (k % 3 == 0) {
            snprintf(c, sizeof c, "I %03d ", 20 + k % 60);
            v.push_back(Rec(date, time, c, 0, day));
        }
        if (k % 4 == 1) {
            snprintf(c, sizeof c, "I  %2d ", 4 + k % 20);
            v.push_back(Rec(date, time, c, k % 12, day));
        }
        if (k % 5 == 2) {
            snprintf(c, sizeof c, "I %4.1f ", 0.5 + k % 7);
            v.push_back(Rec(date, time, c, 0, day));
        }
    }
    return v;
}

// Names are sorted because readdir promises no order, and the caller takes position p - 1 as page
// p. A folder that can't be opened gives an empty list.
std::vector<std::string> Files(const std::string& dir)
{
    std::vector<std::string> v;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.')
                v.push_back(e->d_name);
        closedir(d);
    }
    std::sort(v.begin(), v.end());
    return v;
}

TEST(ScreenPng, GoldenPages)
{
    struct Case {
        const char* name;
        int meter; // 0: read from the e2e dump file
        int pages;
        const char* title;
    } cases[] = {
        {"screen_onetouch_1page", 0, 1, nullptr},
        {"screen_onetouch_2pages", 1, 2, "One Touch II, March 1996"},
        {"screen_profile_1page", 2, 1, "Profile with companions"},
        {"screen_profile_2pages", 2, 2, "Profile with companions, March 1996"},
    };
    bool write = getenv("GLYTAB_WRITE_FIXTURES") != nullptr;
    for (const Case& c : cases) {
        TestStart();
        NoChoices();
        if (c.meter == 0) {
            DumpIn = DosOpen(Fixture("e2e.dmp").c_str(), "r");
            ASSERT_NE(DumpIn, nullptr);
            EraseDump(); // as the menu does before a read
            ReadDump();
            ASSERT_EQ(ExpandTitle(), 0);
        } else {
            Settings.meter = static_cast<int16_t>(c.meter);
            // the Profile's graph on the light blue only graphics can show
            if (c.meter == 2)
                Settings.background = 9;
            LoadDump(Mixed(c.pages == 1 ? 12 : 44, c.meter == 2), c.meter);
            // This title goes straight into the expanded text, so only the dump file case runs
            // ExpandTitle.
            strcpy(TitleExp, c.title);
        }
        char dir[] = "/tmp/screenpngXXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        // The presenter's pages land in the folder named here, which is new for each case, so the
        // file count below is the page count.
        setenv("GLYTAB_VGA_PNG", dir, 1);
        VgaUsePresenter(&VgaPngPresenter);
        if (c.pages == 2)
            TestExt(KeyPgDn);
        RunKeys([] { DrawGraph(GraphToScreen); }, "\x1b");
        unsetenv("GLYTAB_VGA_PNG");

        std::vector<std::string> got = Files(dir);
        ASSERT_EQ(static_cast<int>(got.size()), c.pages) << c.name;
        for (int p = 1; p <= c.pages; p++) {
            std::string page = std::string(dir) + "/" + got[p - 1];
            std::string golden = Fixture(std::string(c.name) + "_p" + std::to_string(p) + ".png");
            // When writing, the new page replaces the golden one first, so the comparison below
            // then reads a page and its own copy. Both streams close at the end of this statement,
            // before the file is read back.
            if (write)
                std::ofstream(golden, std::ios::binary)
                    << std::ifstream(page, std::ios::binary).rdbuf();
            std::vector<uint32_t> a, b;
            int w, h, gw, gh;
            ASSERT_TRUE(TestReadPng(page, &a, &w, &h));
            ASSERT_TRUE(TestReadPng(golden, &b, &gw, &gh)) << golden;
            // Width and height are packed into one number, 640 by 480 giving 640480. A mismatch
            // must stop the test, because the loop below indexes both images by the size of the
            // first.
            ASSERT_EQ(w * 1000 + h, gw * 1000 + gh) << golden;
            size_t diff = 0, first = 0;
            // Every differing pixel is counted, but only the first one's index is kept. At a width
            // of 640, index 1290 is reported as x 10, y 2.
            for (size_t i = 0; i < a.size(); i++)
                if (a[i] != b[i] && !diff++)
                    first = i;
            EXPECT_EQ(diff, 0u) << golden << ": first at x " << first % w << ", y " << first / w;
            unlink(page.c_str());
        }
        rmdir(dir);
        TestStop();
    }
}

} // namespace
