// What archiving a download of 255 records costs the PC after the dump:
// the history's folder checked, the file opened, the download added in
// one transaction (every record new) and the file closed, as the dump
// menu does it. The history starts empty with its schema and grows by 32
// such downloads before it is made afresh. The meter's clock read is line
// time (its reply at 9600 baud), not the PC's, and is left out.
#include "engine/metersim.h"
#include "engine/simfmt.h"
#include "menus/archive.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A One Touch II's download of 255 readings, a minute apart, starting
// `day` days after 03/01/96, in the stored form.
HistDownload Download(int day)
{
    MeterSim m;
    SimInit(m, SimOneTouch);
    m.readings.clear();
    for (int i = 0; i < 255; ++i) {
        SimReading r;
        int64_t minute = int64_t(day) * 1440 + 8 * 60 + i;
        r.year = 1996;
        r.month = 3 + int(minute / 1440 / 28);
        r.day = 1 + int(minute / 1440 % 28);
        r.hour = int(minute / 60 % 24);
        r.minute = int(minute % 60);
        r.value = 80 + i % 200;
        r.event = i % 16;
        m.readings.push_back(r);
    }
    std::vector<std::string> lines = SimDumpLines(m, 'P');
    HistDownload d;
    d.header = lines[0].substr(1); // without the reply letter
    for (size_t i = 1; i < lines.size(); ++i)
        d.lines.push_back(lines[i].substr(2)); // without "P "
    d.pcTime = "1996-06-01T08:25:00+00:00";
    d.hasClock = true;
    d.meterClock = "F \"SAT\",\"06/01/96\",\"08:30:00   \"";
    d.clockOffset = -300;
    return d;
}

void BM_Archive255(benchmark::State& state)
{
    enum { Cycle = 32 };
    std::vector<HistDownload> downloads;
    for (int k = 0; k < Cycle; ++k)
        downloads.push_back(Download(k));
    std::string t = (fs::temp_directory_path() / "glytab-bench-XXXXXX").string();
    fs::path dir = mkdtemp(t.data());
    HistPlace place = HistoryPlace(nullptr, dir.c_str(), nullptr);
    int i = 0;
    for (auto _ : state) {
        if (i % Cycle == 0) {
            state.PauseTiming();
            std::error_code ec;
            fs::remove_all(dir / "glytab", ec);
            Db db;
            if (!MakeHistoryFolder(place).ok() || !OpenHistory(db, place.path).ok()) {
                state.SkipWithError("no history");
                break;
            }
            state.ResumeTiming();
        }
        HistAdded added = ArchiveTo(place, downloads[size_t(i % Cycle)]);
        if (!added.result.ok() || added.fresh != 255) {
            state.SkipWithError(("not archived: " + added.result.message).c_str());
            break;
        }
        ++i;
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}
BENCHMARK(BM_Archive255)->Unit(benchmark::kMillisecond);

} // namespace
