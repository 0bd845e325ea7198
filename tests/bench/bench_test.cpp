// How long a graph of a full buffer takes when every reading makes
// FindCompanions scan the whole buffer (the same moment everywhere, no
// companion found). A figure to read, not a timed test.
#include "graph/drawgraph.h"
#include "graph/graphtest.h"
#include "graph/grfile.h"
#include "graph/title.h"
#include "dump/files.h"
#include "base/settings.h"
#include "support/testcon.h"
#include <chrono>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

TEST(Benchmark, FullBufferGraphFile)
{
    TestStart();
    NoChoices();
    Settings.meter = 2;
    std::vector<std::string> recs;
    for (int k = 0; k < MaxDumpLines - 1; k++)
        recs.push_back(Rec("03/30/96", " 8:25:00 AM", "  134 ", k % 16, "Sat"));
    LoadDump(recs, 2);
    std::string path = std::string(GLYTAB_BINARY_DIR) + "/bench_test.grf";
    const int runs = 20;
    double best = 1e9;
    for (int i = 0; i < runs; i++) {
        ASSERT_EQ(SafeOpen(&GraphOut, path.c_str()), 0);
        auto t0 = std::chrono::steady_clock::now();
        DrawGraph(GraphToFile);
        auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    EXPECT_EQ(SelCount, MaxDumpLines - 1);
    printf("graph of %d lines (file mode): best of %d runs %.2f ms\n", MaxDumpLines, runs, best);
    RecordProperty("best_ms", std::to_string(best));
    unlink(path.c_str());
    TestStop();
}

} // namespace
