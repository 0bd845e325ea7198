// Long use in one run: 200 downloads in a row from the dump menu (F, the
// overwrite answer, E) on the emulated PC and its fake clock. After the
// first, every download leaves the open descriptors and the screen as the
// one before and writes the same file byte for byte; the heap settles
// (containers reach the sizes they keep) and does not grow from the 100th
// download to the 200th.
#include <dirent.h>
#include <algorithm>
#include <malloc.h>
#include <cstdlib>
#include <string>
#include <vector>

#include "dump/buffer.h"
#include "menus/dumpmenu.h"
#include "support/scen.h"

namespace {

using LongRunTest = DumpScen;

int OpenDescriptors()
{
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d))
            ++n;
        closedir(d);
    }
    return n;
}

struct Sample {
    size_t heap; // bytes in use (0 under a sanitizer, which keeps its own count)
    int fds;
    bool sameScreen; // as after the first download
    bool sameFile;
};

// The keys of one download, each once its screen shows (a key pressed
// during the download would be taken as one for it).
void QueueDownload(bool overwrite)
{
    TestKeysWhenShown("F - dump to File", "F");
    TestKeysWhenShown("Name? glytab.dmp", "\r");
    if (overwrite)
        TestKeysWhenShown("exists.", " ");
    TestKeysWhenShown("F - dump 49 records to File", "E");
}

// Under a sanitizer each download costs twenty times as much and the heap
// figure is its own: fewer downloads still check the files, the screen and
// the descriptors.
#if defined(__SANITIZE_ADDRESS__)
const int Runs = 25;
#else
const int Runs = 200;
#endif

TEST_F(LongRunTest, DownloadsInARowLeaveNothingBehind)
{
    const int runs = Runs;
    MeterSim* meter = SimAttach(0, SimOneTouch);
    QueueDownload(false);
    std::vector<Sample> samples;
    samples.reserve(runs);
    std::string firstScreen, firstFile;
    bool taken = false;
    // Sampled each time the menu shows a fresh download and waits for E;
    // the next download's keys are queued then, so that the script holds
    // the same at every sample.
    TestOnIdle([&] {
        bool full = TestShows("F - dump 49 records to File");
        if (full && !taken && samples.size() < size_t(runs)) {
            Sample s;
            s.heap = mallinfo2().uordblks;
            s.fds = OpenDescriptors();
            std::string screen = TestScreen(), file = ReadAll("glytab.dmp");
            if (samples.empty()) {
                firstScreen = screen;
                firstFile = file;
            }
            s.sameScreen = screen == firstScreen;
            s.sameFile = file == firstFile;
            samples.push_back(s);
            if (samples.size() < size_t(runs))
                QueueDownload(true);
            // the simulated meter's own logs grow with every command
            meter->cmdLog.clear();
            meter->eventLog.clear();
        }
        taken = full;
    });
    try {
        DumpMenu();
    } catch (const ScriptEnd&) {
    }
    TestOnIdle(nullptr);
    ASSERT_EQ(samples.size(), size_t(runs)) << TestScreen();
    ASSERT_EQ(std::count(firstFile.begin(), firstFile.end(), '\n'), 50);
    const Sample& second = samples[1];
    for (int i = 1; i < runs; ++i) {
        SCOPED_TRACE("download " + std::to_string(i + 1));
        EXPECT_TRUE(samples[i].sameFile);
        EXPECT_TRUE(samples[i].sameScreen);
        EXPECT_EQ(samples[i].fds, samples[0].fds);
        if (HasFailure())
            break;
    }
    // a leak of a line per download would be 10 KB here
    const Sample& middle = samples[runs / 2 - 1];
    EXPECT_LE(samples.back().heap, middle.heap + 128);
    if (getenv("LONGRUN_SERIES"))
        for (const Sample& x : samples)
            printf("%zu ", x.heap);
    printf("%d downloads: heap in use %zu bytes after the 1st, %zu after the 2nd, %zu after the "
           "%dth, %zu after the last; %d descriptors open after each\n",
           runs, samples[0].heap, second.heap, middle.heap, runs / 2, samples.back().heap,
           samples[0].fds);
}

} // namespace
