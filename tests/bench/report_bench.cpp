// The report from records to a finished PDF: a year of readings (1,460,
// four a day) and ten years (14,600), read from raw dump files of 250
// records each, the figures worked out, the pages drawn, the file renamed
// into place.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dump/dumpline.h"
#include "report/run.h"

namespace {

// Times the report command from dump files on disk to the PDF. Dumps writes the files in its
// constructor: lines collect oldest first, and Write turns each group of up to 250 into a file
// with its own header and checksums, then empties the group for the next. RunBench passes the file
// names to RunReport and runs it over and over, writing to the same PDF path. Each benchmark keeps
// its Dumps in a static, so the files are written before the timed loop and stay until the program
// ends.
std::string WithSum(const std::string& text, int index)
{
    char sum[8];
    snprintf(sum, sizeof sum, " %04X", DumpSumFor('P', text.c_str(), int(text.size()), index));
    return text + sum;
}

// Four readings a day from 1 January 2000, in dump files of 250 records,
// newest first in each as the meter lists them.
struct Dumps {
    std::string dir, pdf;
    std::vector<std::string> files;
    explicit Dumps(int readings)
    {
        std::string t = (std::filesystem::temp_directory_path() / "glytab-bench-XXXXXX").string();
        dir = mkdtemp(t.data());
        pdf = dir + "/report.pdf";
        static const int mdays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        static const int hours[] = {7, 12, 18, 22};
        int y = 2000, mo = 1, d = 1;
        std::vector<std::string> lines;
        for (int k = 0; k < readings; ++k) {
            char text[80];
            // For k = 5 this gives 01/02/00 at 12:35 with a value of 235: the second hour of the
            // second day, 5 * 7 minutes, and 50 + 185.
            snprintf(text, sizeof text,
                     "\"MON\",\"%02d/%02d/%02d\",\"%02d:%02d:00   \",\"  %3d \", 00", mo, d,
                     y % 100, hours[k % 4], (k * 7) % 60, 50 + (k * 37) % 300);
            lines.push_back(WithSum(text, 1));
            if (k % 4 == 3) {
                // The plain rule of four is enough for the years reached here, 2000 to 2009, as
                // 2000 is a leap year too.
                int len = mdays[mo - 1] + (mo == 2 && y % 4 == 0);
                if (++d > len && (d = 1) && ++mo > 12) {
                    mo = 1;
                    ++y;
                }
            }
            // The last group may be short: 1,460 readings make five files of 250 and one of 210.
            if (lines.size() == 250 || k == readings - 1)
                Write(&lines);
        }
    }
    void Write(std::vector<std::string>* lines)
    {
        char hdr[96];
        // The header's count must equal the records that follow, so it is taken from the group
        // before the group is cleared.
        snprintf(hdr, sizeof hdr,
                 " %03d,\"OT55501234\",\"ENGL.  \",\" M.D.Y.  \",\"24:00 \",\"MG/DL \",\"000\","
                 "\"0000\"",
                 int(lines->size()));
        // The number of files written so far names the next one, d0.dmp first, so the path is
        // added to the list only after its use here.
        std::string path = dir + "/d" + std::to_string(files.size()) + ".dmp";
        std::ofstream f(path, std::ios::binary);
        f << WithSum(hdr, 0) << "\r\n";
        for (auto l = lines->rbegin(); l != lines->rend(); ++l)
            f << *l << "\r\n";
        files.push_back(path);
        lines->clear();
    }
    ~Dumps()
    {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

void RunBench(benchmark::State& state, const Dumps& dumps, int days)
{
    std::vector<std::string> args{
        "glytab-report",      "--tz", "UTC0",    "--title", "Benchmark", "--days",
        std::to_string(days), "-o",   dumps.pdf, "--from"};
    // The dump files have to come last, straight after --from, which ends the fixed arguments.
    args.insert(args.end(), dumps.files.begin(), dumps.files.end());
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    for (auto _ : state) {
        FILE* out = fopen("/dev/null", "w");
        FILE* err = fopen("/dev/null", "w");
        int status = RunReport(int(argv.size()), argv.data(), out, err);
        fclose(out);
        fclose(err);
        if (status != 0) {
            state.SkipWithError("the report failed");
            break;
        }
    }
    std::error_code ec;
    // With an error code given, file_size does not throw if the PDF is missing.
    state.counters["bytes"] = double(std::filesystem::file_size(dumps.pdf, ec));
}

void BM_ReportYear(benchmark::State& state)
{
    static Dumps dumps(1460);
    RunBench(state, dumps, 365);
}
BENCHMARK(BM_ReportYear)->Unit(benchmark::kMillisecond);

void BM_ReportTenYears(benchmark::State& state)
{
    static Dumps dumps(14600);
    RunBench(state, dumps, 3650);
}
BENCHMARK(BM_ReportTenYears)->Unit(benchmark::kMillisecond);

} // namespace
