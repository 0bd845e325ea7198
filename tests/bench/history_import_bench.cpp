// Importing 30,000 readings from 120 raw dump files into a new history, by
// the import command's own code: each file read by the dump parser, its
// checksums verified, hashed and added in one transaction.
#include "dump/dumpline.h"
#include "history/open.h"
#include "historycmd/importfile.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Times the import of ready-made dump texts into an empty history. Files builds the texts in
// memory before the clock starts, with Summed closing each line with its checksum and a CR LF.
// Each timed pass opens a database under a new name, hands the texts to ImportBytes one by one and
// adds up the fresh counts, which must come to 120 times 250. The databases pile up in one
// temporary folder that is removed after the last pass.
std::string Summed(const std::string& text, int index)
{
    char sum[8];
    snprintf(sum, sizeof sum, "%04x", DumpSumFor('P', text.data(), int(text.size()), index));
    return text + " " + sum + "\r\n";
}

// 120 files of 250 readings, seven minutes apart, no reading in two files.
std::vector<std::string> Files()
{
    std::vector<std::string> files;
    int k = 0;
    for (int f = 0; f < 120; ++f) {
        std::string s = Summed(" 250,\"OT00000001\",\"ENGL.  \",\" M.D.Y.  \",\"24:00 \","
                               "\"MG/DL \",\"000\",\"0000\"",
                               0);
        for (int r = 0; r < 250; ++r, ++k) {
            // k runs on across the files, so the moments go on rising. For k = 206 the minutes are
            // 1442, which is day 1 at 00:02, written as 01/02/96 with a value of 246.
            int minutes = 7 * k, day = minutes / 1440;
            char text[96];
            snprintf(text, sizeof text,
                     "\"MON\",\"%02d/%02d/%02d\",\"%02d:%02d:00   \",\"  %3d \", 00",
                     day / 28 % 12 + 1, day % 28 + 1, 96 + day / 336 % 4, minutes / 60 % 24,
                     minutes % 60, 40 + k % 300);
            s += Summed(text, 1);
        }
        files.push_back(s);
    }
    return files;
}

void BM_Import120Files(benchmark::State& state)
{
    std::vector<std::string> files = Files();
    std::string t = (fs::temp_directory_path() / "glytab-bench-XXXXXX").string();
    fs::path dir = mkdtemp(t.data());
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A new name for each pass: in a history already filled, the same readings would not be
        // new and the count below would fall short.
        std::string db = (dir / ("h" + std::to_string(n++) + ".sqlite")).string();
        state.ResumeTiming();
        Db h;
        if (!OpenHistory(h, db).ok()) {
            state.SkipWithError("the history did not open");
            break;
        }
        int fresh = 0;
        for (size_t i = 0; i < files.size(); ++i)
            fresh += ImportBytes(h, "d" + std::to_string(i) + ".dmp", files[i],
                                 "2026-12-25T17:05:09+01:00")
                         .fresh;
        if (fresh != 30000) {
            state.SkipWithError("not every reading went in");
            break;
        }
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}
// Wall time decides the number of passes, so waiting for the disk counts as well as processor
// time.
BENCHMARK(BM_Import120Files)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
