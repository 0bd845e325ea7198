// In-process benchmarks: the graph of Profile records with companions, at
// three buffer sizes so that its growth shows: built in memory (the
// selection walk, the scale and every file line) and written to a file.
// GraphOnce writes one graph of n lines and nothing else, for an
// instruction count under callgrind.
#include "graph/drawgraph.h"
#include "graph/grfile.h"
#include "graph/recrow.h"
#include "graph/graphtest.h"
#include "dump/files.h"
#include "meter/detect.h"
#include "platform/safefile.h"
#include "base/settings.h"
#include "support/testcon.h"
#include <benchmark/benchmark.h>
#include "graph/compindex.h"
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// n lines: readings at distinct moments, each with a carbohydrate and an
// insulin entry made with it, and now and then one without a reading.
void LoadProfile(int n)
{
    std::vector<std::string> recs;
    static const char* const kinds[] = {"  134 ", "I 045 ", "I  12 ", "I  2.5 "};
    for (int k = 0; k < n; k++) {
        int moment = k / 3;
        char date[16], time[16];
        snprintf(date, sizeof date, "03/%02d/96", 1 + moment / 24 % 28);
        snprintf(time, sizeof time, "%2d:%02d:00 %s", 1 + moment % 12, moment * 7 % 60,
                 moment % 24 < 12 ? "AM" : "PM");
        recs.push_back(Rec(date, time, kinds[k % 3 == 2 && moment % 5 == 0 ? 3 : k % 3], k % 16));
    }
    LoadDump(recs, MeterProfile);
}

std::string OutPath()
{
    const char* dir = getenv("TMPDIR");
    return std::string(dir ? dir : "/tmp") + "/glytab-bench-" + std::to_string(getpid()) + ".grf";
}

void DrawOnce(const std::string& path)
{
    if (SafeOpen(&GraphOut, path.c_str()) != 0)
        abort();
    DrawGraph(GraphToFile);
}

void Setup(int n)
{
    TestStart();
    NoChoices();
    Settings.meter = MeterProfile;
    LoadProfile(n);
}

// What DrawGraph does for a file, with the lines kept in memory.
size_t BuildLines()
{
    CompIndexScope companions;
    if (PrepareGraph() != 0)
        abort();
    size_t bytes = 0;
    for (int i = 0; i < SelCount; i++) {
        int P;
        bytes += BarLine(RecordRow(SelList[i], SelMaxComp, &P), P).size();
    }
    return bytes;
}

void GraphBuild(benchmark::State& state)
{
    Setup(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildLines());
    state.counters["selected"] = SelCount;
    TestStop();
}
BENCHMARK(GraphBuild)->Arg(64)->Arg(128)->Arg(MaxDumpLines - 1)->Unit(benchmark::kMicrosecond);

void GraphFile(benchmark::State& state)
{
    Setup(static_cast<int>(state.range(0)));
    std::string path = OutPath();
    for (auto _ : state)
        DrawOnce(path);
    state.counters["selected"] = SelCount;
    state.counters["companions"] = SelMaxComp;
    unlink(path.c_str());
    TestStop();
}
BENCHMARK(GraphFile)->Arg(64)->Arg(128)->Arg(MaxDumpLines - 1)->Unit(benchmark::kMicrosecond);

} // namespace

// One graph file of n lines and nothing else (bench_main.cpp's --graph-once).
int GraphOnce(int n)
{
    Setup(n);
    std::string path = OutPath();
    DrawOnce(path);
    unlink(path.c_str());
    TestStop();
    return SelCount > 0 ? 0 : 1;
}
