// The report from records to a finished PDF: a year of readings (1,460,
// four a day) and ten years (14,600), read from raw dump files of 250
// records each or from a history of the same downloads, the figures worked
// out, the pages drawn, the file renamed into place; and the last 90 days
// of the ten years' history.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dump/dumpline.h"
#include "history/add.h"
#include "history/open.h"
#include "report/run.h"

namespace {

// The sum covers the text without the space put before it. index is 0 for the header and 1 for a
// reading.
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
    std::string db; // the same downloads in a history, once made
    // Date and reading number run on across the files, so a day may be split between two of them.
    // 1,460 readings cover 365 days and end on 30 December, as 2000 is a leap year.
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
            snprintf(text, sizeof text,
                     "\"MON\",\"%02d/%02d/%02d\",\"%02d:%02d:00   \",\"  %3d \", 00", mo, d,
                     y % 100, hours[k % 4], (k * 7) % 60, 50 + (k * 37) % 300);
            lines.push_back(WithSum(text, 1));
            if (k % 4 == 3) {
                int len = mdays[mo - 1] + (mo == 2 && y % 4 == 0);
                // d = 1 inside the condition is an assignment and always true, so the month moves
                // on only when the day has passed the month's end. After 31 December d becomes 32,
                // then 1, and mo 13, then 1, in the next year.
                if (++d > len && (d = 1) && ++mo > 12) {
                    mo = 1;
                    ++y;
                }
            }
            // The second test writes out the incomplete last file: 1,460 readings make five files
            // of 250 and one of 210.
            if (lines.size() == 250 || k == readings - 1)
                Write(&lines);
        }
    }
    // The header states the number of lines that follow, so it is made only now that the batch is
    // complete. The lines were gathered oldest first and are written backwards. Clearing them
    // starts the next batch.
    void Write(std::vector<std::string>* lines)
    {
        char hdr[96];
        snprintf(hdr, sizeof hdr,
                 " %03d,\"OT55501234\",\"ENGL.  \",\" M.D.Y.  \",\"24:00 \",\"MG/DL \",\"000\","
                 "\"0000\"",
                 int(lines->size()));
        std::string path = dir + "/d" + std::to_string(files.size()) + ".dmp";
        // Binary, so that the CR LF written below reaches the file unchanged on any platform.
        std::ofstream f(path, std::ios::binary);
        f << WithSum(hdr, 0) << "\r\n";
        for (auto l = lines->rbegin(); l != lines->rend(); ++l)
            f << *l << "\r\n";
        files.push_back(path);
        lines->clear();
    }
    // Takes the dump files, the PDF and the history with it. A copy of a Dumps would remove the
    // same folder, so the functions below pass it by reference.
    ~Dumps()
    {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

// The dump files as downloads of a history, each with a clock read right.
std::string MakeHistory(const Dumps& dumps)
{
    // The history lies in the dumps' folder and is removed with it. An empty path returned means
    // that it could not be opened or a download was not added.
    std::string path = dumps.dir + "/history.db";
    Db db;
    if (!OpenHistory(db, path).ok())
        return "";
    for (const std::string& file : dumps.files) {
        std::ifstream f(file, std::ios::binary);
        HistDownload d;
        std::string line;
        while (std::getline(f, line)) {
            // getline takes off the LF only; the CR has to go too, or it would end up in the
            // stored line after its checksum.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            // The first line is the header, the rest are readings, still newest first and with
            // their checksums.
            if (d.header.empty())
                d.header = line;
            else
                d.lines.push_back(line);
        }
        d.pcTime = "2030-01-01T09:00:00+00:00";
        d.hasClock = true;
        d.meterClock = "F \"TUE\",\"01/01/30\",\"09:00:00   \"";
        d.clockOffset = 1;
        if (!AddDownload(db, d).result.ok())
            return "";
    }
    return path;
}

// Builds a command line for the report and times whole runs of it, from the arguments to the
// finished PDF. Each run writes to the same path.
void RunBench(benchmark::State& state, Dumps& dumps, int days, bool history = false)
{
    std::vector<std::string> args{
        "glytab-report",      "--tz", "UTC0",   "--title", "Benchmark", "--days",
        std::to_string(days), "-o",   dumps.pdf};
    if (history) {
        // Made on first need and kept in dumps, ahead of the timed loop, so the ten-year and the
        // 90-day benchmark share one history.
        if (dumps.db.empty())
            dumps.db = MakeHistory(dumps);
        if (dumps.db.empty()) {
            state.SkipWithError("the history could not be made");
            return;
        }
        args.insert(args.end(), {"--db", dumps.db});
    } else {
        // The file names follow --from to the end of the list, so this option comes last.
        args.push_back("--from");
        args.insert(args.end(), dumps.files.begin(), dumps.files.end());
    }
    // These pointers lead into the strings of args, which must not be changed or added to from
    // here on.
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
    // With an error code a missing PDF does not throw here, as it would after a failed run.
    state.counters["bytes"] = double(std::filesystem::file_size(dumps.pdf, ec));
}

// Made at the first call and kept until the program ends. The call is an argument to RunBench, so
// making the files falls outside the timing, and a benchmark that is not run makes none.
Dumps& YearDumps()
{
    static Dumps dumps(1460);
    return dumps;
}
Dumps& TenYearDumps()
{
    // 14,600 readings are 58 files of 250 and one of 100.
    static Dumps dumps(14600);
    return dumps;
}

void BM_ReportYear(benchmark::State& state) { RunBench(state, YearDumps(), 365); }
BENCHMARK(BM_ReportYear)->Unit(benchmark::kMillisecond);

void BM_ReportTenYears(benchmark::State& state) { RunBench(state, TenYearDumps(), 3650); }
BENCHMARK(BM_ReportTenYears)->Unit(benchmark::kMillisecond);

// The same readings as BM_ReportYear, so the two figures differ by where the records are read
// from.
void BM_ReportHistoryYear(benchmark::State& state) { RunBench(state, YearDumps(), 365, true); }
BENCHMARK(BM_ReportHistoryYear)->Unit(benchmark::kMillisecond);

void BM_ReportHistoryTenYears(benchmark::State& state)
{
    RunBench(state, TenYearDumps(), 3650, true);
}
BENCHMARK(BM_ReportHistoryTenYears)->Unit(benchmark::kMillisecond);

// At four readings a day, 90 days are 360 of the history's 14,600.
void BM_ReportHistory90Days(benchmark::State& state) { RunBench(state, TenYearDumps(), 90, true); }
BENCHMARK(BM_ReportHistory90Days)->Unit(benchmark::kMillisecond);

} // namespace
