// Importing 30,000 readings from 120 raw dump files into a new history, by
// the import command's own code: each file read by the dump parser, its
// checksums verified, hashed and added in one transaction. And reading
// 146,000 readings back through the streamed reader, with the memory that
// takes.
#include "dump/dumpline.h"
#include "history/add.h"
#include "history/open.h"
#include "history/readings.h"
#include "historycmd/importfile.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The sum is worked out over the text alone, then appended after a space as four hex digits, with
// CR LF to end the line. index is 0 for a header and 1 for every reading.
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
            // k runs on across the files, so no moment comes twice. Months are taken as 28 days
            // and years as 336, which keeps every date valid. File 1 starts at k = 250: 1,750
            // minutes, so day 1 at 05:10, written 01/02/96, with the value 40 + 250 = 290.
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
        // Each pass gets a new file name, since readings already in a history would not come back
        // as fresh.
        std::string db = (dir / ("h" + std::to_string(n++) + ".sqlite")).string();
        state.ResumeTiming();
        // Opening the history is part of the timing, and so is the end of h, which leaves scope
        // before the pass is over.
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
        // 120 files of 250 make 30,000. With a lower count the time would be for less than the
        // full work, so it is refused.
        if (fresh != 30000) {
            state.SkipWithError("not every reading went in");
            break;
        }
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}
// Wall-clock time is reported and decides the number of passes, so waiting for the disk counts
// too.
BENCHMARK(BM_Import120Files)->Unit(benchmark::kMillisecond)->UseRealTime();

// 730 downloads of 250 readings, each overlapping the one before by 50,
// one in mmol/L in four: 146,050 readings.
enum { Readings146k = 729 * 200 + 250 };

// The constructor does all the filling. ok stays false if the history does not open, a download
// fails or the total is off; the folder goes with the object.
struct Filled146k {
    std::string dir, path;
    bool ok = false;
    Filled146k()
    {
        std::string t = (fs::temp_directory_path() / "glytab-bench-XXXXXX").string();
        dir = mkdtemp(t.data());
        path = dir + "/h.sqlite";
        Db db;
        if (!OpenHistory(db, path).ok())
            return;
        int total = 0;
        for (int f = 0; f < 730; ++f) {
            bool mmol = f % 4 == 3;
            HistDownload d;
            d.header = mmol ? " 250,\"OT00000002\",\"ENGL.  \",\" D.M.Y.  \",\"24:00 \","
                              "\"MMOL/L\",\"000\",\"0000\" 0000"
                            : " 250,\"OT00000002\",\"ENGL.  \",\" M.D.Y.  \",\"24:00 \","
                              "\"MG/DL \",\"000\",\"0000\" 0000";
            d.pcTime = "2026-12-25T17:05:09+01:00";
            d.hasClock = true;
            d.clockOffset = 600;
            for (int r = 249; r >= 0; --r) {
                // Download f holds k from 200f to 200f + 249, newest first: download 1 has 200 to
                // 449, of which 200 to 249 were already in download 0.
                int k = f * 200 + r, minutes = 7 * k, day = minutes / 1440;
                int mg = 40 + k % 300, mo = day / 28 % 12 + 1, dd = day % 28 + 1;
                char text[96];
                // The order of day and month must match the header's: k = 650 in download 3
                // (mmol/L) falls on 4 January and is written 04/01/96.
                snprintf(text, sizeof text, "\"MON\",\"%02d/%02d/%02d\",\"%02d:%02d:00   \",",
                         mmol ? dd : mo, mmol ? mo : dd, (96 + day / 336) % 100, minutes / 60 % 24,
                         minutes % 60);
                std::string line = text;
                char v[32];
                // An overlapped reading can come in both units: k = 600 is 40 in download 2 and 40
                // / 18 = 2.2 in download 3, at the same moment.
                if (mmol)
                    snprintf(v, sizeof v, "\"MM%4.1f \", 00 0000", mg / 18.0);
                else
                    snprintf(v, sizeof v, "\"  %3d \", 00 0000", mg);
                d.lines.push_back(line + v);
            }
            HistAdded a = AddDownload(db, d);
            if (!a.result.ok())
                return;
            total += a.fresh;
        }
        // Holds only if the overlapped readings were counted as fresh once, whichever unit they
        // came in.
        ok = total == Readings146k;
    }
    ~Filled146k()
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// field includes its colon. The number is read from one character past it, and atol stops before
// the unit. Gives 0 if the file can't be read or has no such line.
long StatusKb(const char* field)
{
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.compare(0, strlen(field), field) == 0)
            return atol(line.c_str() + strlen(field) + 1);
    return 0;
}

// Gives -1 if the history or the reader can't be opened. A read error ends the loop just as the
// last reading does, so the caller sees it only as a short count.
int64_t StreamAll(const std::string& path, double* sum)
{
    Db db;
    if (!OpenHistory(db, path).ok())
        return -1;
    ReadingCursor c;
    if (!OpenReadings(db, {}, &c).ok())
        return -1;
    Reading r;
    bool got = false;
    int64_t n = 0;
    while (NextReading(&c, &r, &got).ok() && got) {
        n += r.times;
        *sum += r.mgdl;
    }
    return n;
}

void BM_Stream146k(benchmark::State& state)
{
    // Static, because the library may call this function several times while it settles the number
    // of passes; the history is filled once, ahead of the timed loop.
    static Filled146k h;
    if (!h.ok) {
        state.SkipWithError("the history could not be filled");
        return;
    }
    double sum = 0;
    int64_t n = 0;
    for (auto _ : state)
        n = StreamAll(h.path, &sum);
    if (n != Readings146k)
        state.SkipWithError("not every reading came back");
    // the high-water mark set back to the resident size, then one more run
    long before = StatusKb("VmRSS:");
    // The stream is a temporary, closed at the end of this statement, so the reset is written
    // before the next run starts. Without it the mark could still hold the peak from filling the
    // history.
    std::ofstream("/proc/self/clear_refs") << "5";
    StreamAll(h.path, &sum);
    state.counters["readings"] = double(n);
    state.counters["rss_kb"] = double(before);
    state.counters["peak_rise_kb"] = double(StatusKb("VmHWM:") - before);
}
BENCHMARK(BM_Stream146k)->Unit(benchmark::kMillisecond);

} // namespace
