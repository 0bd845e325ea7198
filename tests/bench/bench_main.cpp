// The benchmarks' entry: Google Benchmark's options, or --graph-once N
// to write one graph file of N lines and nothing else (for callgrind).
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>

int GraphOnce(int n); // graph_bench.cpp

int main(int argc, char** argv)
{
    if (argc == 3 && strcmp(argv[1], "--graph-once") == 0)
        return GraphOnce(atoi(argv[2]));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
