// The report's PDF: a year of a Profile's readings (1,460 over 365 days,
// half of them with an event name) and ten years of them (14,600 over
// 3,650 days), each to a finished file in a temporary folder: the pages
// counted, then drawn.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "report/pdf.h"
#include "report/stats.h"

namespace {

ReportData Readings(int days)
{
    static const int mdays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    static const char* const events[] = {"Pre Breakfast", "After Noon Meal", "Pre Dinner",
                                         "Bedtime"};
    static const int hours[] = {7, 12, 18, 22};
    ReportData d;
    d.title = "Benchmark";
    d.patient = "Ann Example";
    d.born = "1950-02-03";
    d.patientId = "MRN-0042";
    d.meters.push_back({"PR0012345", true});
    d.fromY = 2010;
    d.fromMo = d.fromD = 1;
    unsigned seed = 12345;
    int y = 2010, mo = 1, dd = 1;
    for (int i = 0; i < days; ++i) {
        d.toY = y;
        d.toMo = mo;
        d.toD = dd;
        for (int n = 0; n < 4; ++n) {
            seed = seed * 1103515245 + 12345;
            RepRec r{};
            r.rec.kind = seed % 97 == 0 ? RdHigh : RdGlucose;
            r.rec.meter = {y, mo, dd, hours[n], int(seed >> 8) % 60, 0};
            r.at = r.rec.meter;
            r.rec.hasValue = r.rec.kind == RdGlucose;
            r.rec.mgdl = r.rec.value = r.rec.hasValue ? 40 + int(seed >> 12) % 320 : 0;
            r.rec.mgdlKnown = true;
            r.rec.insulinType = -1;
            if (seed >> 20 & 1)
                r.eventName = events[n];
            d.recs.push_back(r);
        }
        if (++dd > mdays[mo - 1] + (mo == 2 && y % 4 == 0)) {
            dd = 1;
            if (++mo > 12) {
                mo = 1;
                ++y;
            }
        }
    }
    // the figures as the report works them out: the bands, the indices
    FillReportStats(&d);
    return d;
}

void Bench(benchmark::State& state, int days)
{
    ReportData d = Readings(days);
    std::string t = (std::filesystem::temp_directory_path() / "glytab-bench-XXXXXX").string();
    std::string dir = mkdtemp(t.data());
    std::string path = dir + "/r.pdf", why;
    for (auto _ : state)
        if (!WriteReportPdf(d, path, &why))
            state.SkipWithError(why.c_str());
    std::error_code ec;
    state.counters["bytes"] = double(std::filesystem::file_size(path, ec));
    state.counters["readings"] = double(d.recs.size());
    std::filesystem::remove_all(dir, ec);
}

void BM_ReportPdfYear(benchmark::State& state) { Bench(state, 365); }
void BM_ReportPdfTenYears(benchmark::State& state) { Bench(state, 3650); }
BENCHMARK(BM_ReportPdfYear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportPdfTenYears)->Unit(benchmark::kMillisecond);

} // namespace
