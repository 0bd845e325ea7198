// What a key costs in the screen graph: drawing a page of 37 rows into the
// framebuffer, and presenting it as a PNG page. The buffer is full; on the
// Profile every reading has the same moment, the worst page for the search
// for its companions, which goes through the graph's index as DrawGraph
// has it. Figures to read, not a test.
#include "graph/compindex.h"
#include "graph/drawgraph.h"
#include "graph/graphtest.h"
#include "graph/screengraph.h"
#include "graph/title.h"
#include "platform/vga/vga.h"
#include "platform/vga/vgadev.h"
#include "base/settings.h"
#include "support/testcon.h"
#include "support/testvga.h"
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

void FullBuffer(bool profile)
{
    TestStart();
    NoChoices();
    TestVgaUse();
    Settings.meter = profile ? 2 : 1;
    strcpy(TitleExp, "Readings of March");
    std::vector<std::string> recs;
    for (int k = 0; k < MaxDumpLines - 2; k++) {
        char t[32], r[16];
        snprintf(t, sizeof t, "%02d:%02d:00   ", profile ? 8 : k / 60 % 24, profile ? 25 : k % 60);
        snprintf(r, sizeof r, "  %3d ", 60 + (k * 37) % 200);
        recs.push_back(Rec("03/30/96", t, r, k % 16, "Sat"));
    }
    // one carbohydrate entry at that moment: every row has a companion, and
    // its search never finds a second one to stop at
    recs.push_back(Rec("03/30/96", profile ? "08:25:00   " : "23:59:00   ",
                       profile ? "I 045 " : "  100 ", 0, "Sat"));
    LoadDump(recs, profile ? 2 : 0);
    CompIndexOpen();
    GraphInit();
    MeasureGraph();
    PrepareGraph(GraphToScreen);
    if (profile && SelMaxComp != 1)
        abort();
}

void DrawPage(benchmark::State& state)
{
    FullBuffer(state.range(0) != 0);
    for (auto _ : state) {
        DrawGraphPage(100);
        benchmark::DoNotOptimize(VgaFb[200][300]);
    }
    GraphLeave();
    CompIndexClose();
    TestStop();
}
BENCHMARK(DrawPage)->Arg(0)->Arg(1)->ArgName("profile")->Unit(benchmark::kMillisecond);

void PresentPng(benchmark::State& state)
{
    FullBuffer(true);
    DrawGraphPage(100);
    char dir[] = "/tmp/vgabenchXXXXXX";
    if (!mkdtemp(dir))
        abort();
    setenv("GLYTAB_VGA_PNG", dir, 1);
    const char* why = nullptr;
    if (VgaPngPresenter.open(&why) != 0)
        abort();
    int pages = 0;
    for (auto _ : state) {
        if (VgaPngPresenter.show(VgaFb, &why) != 0)
            abort();
        pages++;
    }
    VgaPngPresenter.close();
    for (int n = 1; n <= pages; n++)
        unlink((std::string(dir) + "/page-" +
                (n < 10    ? "00"
                 : n < 100 ? "0"
                           : "") +
                std::to_string(n) + ".png")
                   .c_str());
    rmdir(dir);
    GraphLeave();
    CompIndexClose();
    TestStop();
}
BENCHMARK(PresentPng)->Unit(benchmark::kMillisecond);

} // namespace
