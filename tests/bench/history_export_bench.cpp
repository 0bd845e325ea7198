// The history's export: 100,000 readings (400 downloads of 250) streamed
// from the history and written as CSV, JSON, .xlsx and a FHIR Bundle, from
// a history filled once in a temporary folder. GLYTAB_BENCH_HISTORY=FILE fills FILE instead
// and keeps it (GLYTAB_BENCH_DOWNLOADS of 250 readings, 400 by default), for
// measuring the programs' peak memory on it.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dump/dumpline.h"
#include "history/add.h"
#include "history/open.h"
#include "historycmd/run.h"

namespace {

// Times the CSV export of a large history through the command's own entry, RunHistory. Filled
// makes the database in its constructor, one AddDownload for 25 days of readings, and sets ok
// after the last of them succeeds, so a history filled in part is reported and not measured. The
// benchmark holds it in a function static, builds one argv and then exports into memory in its
// timed loop. PerDownload has to stay a multiple of ten, as the filling writes ten readings a day.
enum { Downloads = 400, PerDownload = 250 };

std::string WithSum(const std::string& text, int index)
{
    char sum[8];
    snprintf(sum, sizeof sum, " %04X", DumpSumFor('P', text.c_str(), int(text.size()), index));
    return text + sum;
}

struct Filled {
    std::string dir, path;
    bool ok = false;
    Filled()
    {
        std::string t = (std::filesystem::temp_directory_path() / "glytab-bench-XXXXXX").string();
        dir = mkdtemp(t.data());
        path = dir + "/h.sqlite";
        const char* keep = getenv("GLYTAB_BENCH_HISTORY");
        const char* many = getenv("GLYTAB_BENCH_DOWNLOADS");
        int downloads = many && atoi(many) > 0 ? atoi(many) : int(Downloads);
        if (keep && *keep)
            path = keep;
        Db db;
        if (!OpenHistory(db, path).ok())
            return;
        // ten readings a day from 1 January 2000, each download the next
        // 25 days, newest first
        int y = 2000, mo = 1, d = 1;
        static const int mdays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        for (int k = 0; k < downloads; ++k) {
            std::vector<std::string> lines;
            for (int day = 0; day < PerDownload / 10; ++day) {
                for (int n = 0; n < 10; ++n) {
                    char text[80];
                    snprintf(text, sizeof text,
                             "\"MON\",\"%02d/%02d/%02d\",\"%02d:%02d:00   \",\"  %3d \", %02d", mo,
                             d, y % 100, 7 + n, (k + n) % 60, 60 + (k * 7 + n * 13) % 300, n % 10);
                    lines.push_back(WithSum(text, 1));
                }
                int len = mdays[mo - 1] + (mo == 2 && y % 4 == 0);
                if (++d > len && (d = 1) && ++mo > 12) {
                    mo = 1;
                    ++y;
                }
            }
            HistDownload h;
            h.lines.assign(lines.rbegin(), lines.rend());
            h.header = WithSum(" 250,\"OT55501234\",\"ENGL.  \",\" M.D.Y.  \",\"24:00 \","
                               "\"MG/DL \",\"000\",\"0000\"",
                               0);
            h.pcTime = "2026-12-25T17:05:09+01:00";
            if (!AddDownload(db, h).result.ok())
                return;
        }
        ok = true;
    }
    ~Filled()
    {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

// The forms of export, by the benchmark's argument.
const char* const Forms[] = {"--csv", "--json", "--xlsx", "--fhir"};

void BM_Export100k(benchmark::State& state)
{
    static Filled h;
    if (!h.ok) {
        state.SkipWithError("the history could not be filled");
        return;
    }
    std::string db = h.path;
    std::string form = Forms[state.range(0)];
    state.SetLabel(form);
    std::vector<std::string> args{"glytab-history", "--db", db, "export", form, "--tz", "UTC0"};
    // the sheet and the Bundle go to a file, -o - sends the Bundle out
    if (form == "--xlsx")
        args.insert(args.begin() + 5, h.dir + "/out.xlsx");
    if (form == "--fhir")
        args.insert(args.begin() + 5, "-");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    size_t bytes = 0;
    for (auto _ : state) {
        char* buf = nullptr;
        size_t n = 0;
        FILE* out = open_memstream(&buf, &n);
        FILE* err = fopen("/dev/null", "w");
        int status = RunHistory(int(argv.size()), argv.data(), out, err);
        fclose(out);
        fclose(err);
        free(buf);
        bytes = form == "--xlsx" ? size_t(std::filesystem::file_size(h.dir + "/out.xlsx")) : n;
        if (status != 0)
            state.SkipWithError("the export failed");
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_Export100k)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

} // namespace
