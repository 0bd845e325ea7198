#!/usr/bin/env bash
# Builds the program for release and prints the benchmark table (Markdown):
# start-up, wakeups and CPU while waiting, the download against its line
# time, the cost of a received byte, the graph build, peak memory and the
# companions (the history's import and export, the archiving after a
# download, the report's PDF).
# Usage: bash tools/bench.sh [build-dir]
# Environment: BENCH_SECS (seconds per waiting state, 30), BENCH_RUNS
# (downloads per speed, 3; start-ups 3x that), BENCH_ONLY (a comma list of
# startup,idle,download,memory,graph,companions), BENCH_JOBS (build jobs, 6).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-bench}"
secs="${BENCH_SECS:-30}"
runs="${BENCH_RUNS:-3}"
only="${BENCH_ONLY:-startup,idle,download,memory,graph,companions}"
bash "$root/tools/deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DGLYTAB_TESTS=ON -DGLYTAB_SANITIZE=OFF >/dev/null
nice cmake --build "$build" -j"${BENCH_JOBS:-6}" \
    --target glytab glytab-metersim bench_glytab bench-trivial-curses >/dev/null

rows="$(mktemp)"
trap 'rm -f "$rows"' EXIT
drive_parts="$(echo "$only" | tr , '\n' | grep -vx -e graph -e companions | paste -sd, || true)"
if [ -n "$drive_parts" ]; then
    python3 "$root/tools/bench/drive.py" "$build" --secs "$secs" --runs "$runs" \
        --only "$drive_parts" >> "$rows"
fi

if [[ ",$only," == *,graph,* ]]; then
    # wall time: medians of Google Benchmark repetitions; instructions:
    # callgrind over one DrawGraph, which a shared machine does not disturb
    "$build/bench_glytab" --benchmark_filter='GraphBuild|DrawPage' --benchmark_repetitions=5 \
        --benchmark_format=json 2>/dev/null | python3 -c '
import json, sys
d = json.load(sys.stdin)
for b in d["benchmarks"]:
    if b.get("aggregate_name") != "median":
        continue
    name, arg = b["run_name"].split("/")
    us = b["real_time"] * (1000 if b["time_unit"] == "ms" else 1)
    if name == "GraphBuild":
        print("graph build, %s Profile lines with companions\t%.0f us\tmedian of 5 (Google Benchmark), in memory" % (arg, us))
    else:
        print("screen-graph page redraw, 255 lines%s\t%.0f us\tmedian of 5 (Google Benchmark), 37 rows into the framebuffer"
              % (", Profile" if arg.endswith("1") else ", One Touch II", us))
' >> "$rows"
    if command -v valgrind >/dev/null; then
        for n in 64 128 255; do
            ir="$(valgrind --tool=callgrind --callgrind-out-file=/dev/null --toggle-collect='DrawGraph*' \
                "$build/bench_glytab" --graph-once "$n" 2>&1 | sed -n 's/.*Collected : //p')"
            printf 'graph file, %s Profile lines with companions\t%s instructions\tcallgrind, DrawGraph to a file\n' \
                "$n" "$(printf "%'d" "$ir" 2>/dev/null || echo "$ir")" >> "$rows"
        done
    fi
fi

if [[ ",$only," == *,companions,* ]]; then
    # medians of Google Benchmark repetitions, SQLite files in a temporary
    # folder of the machine's own disk
    "$build/bench_glytab" --benchmark_filter='Import120Files|Export100k|Archive255|ReportYear|ReportTenYears' \
        --benchmark_repetitions=5 --benchmark_format=json 2>/dev/null | python3 -c '
import json, sys
d = json.load(sys.stdin)
what = {
    "BM_Import120Files": ("history import, 30,000 readings in 120 files", "parsing and checksums included, one transaction per file"),
    "BM_Export100k": ("history export, 100,000 readings as %s", "read back, parsed and written"),
    "BM_Archive255": ("archiving a 255-record download", "added to a history in one transaction"),
    "BM_ReportYear": ("report, a year (1,460 readings) to a finished PDF", "dump files read, figures, drawing, renamed into place"),
    "BM_ReportTenYears": ("report, ten years (14,600 readings) to a finished PDF", "dump files read, figures, drawing, renamed into place"),
}
for b in d["benchmarks"]:
    if b.get("aggregate_name") != "median":
        continue
    name = b["run_name"].split("/")[0]
    if name not in what:
        continue
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1, "s": 1000}[b["time_unit"]]
    label, how = what[name]
    if "%s" in label:
        label = label % {"--csv": "CSV", "--json": "Nightscout JSON", "--xlsx": ".xlsx",
                         "--fhir": "a FHIR Bundle"}.get(b.get("label", ""), b.get("label", "?"))
    print("%s\t%.1f ms\tmedian of 5 (Google Benchmark), %s" % (label, b["real_time"] * scale, how))
' >> "$rows"
fi

cpu="$(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -1)"
echo "Measured $(date -u '+%Y-%m-%d %H:%M UTC') on $(uname -n): ${cpu:-unknown CPU}, $(nproc) cores," \
     "Linux $(uname -r), load $(cut -d' ' -f1-3 /proc/loadavg); Release build, 80x25 pty, simulated meter."
echo
echo "| measure | figure | how |"
echo "|---|---|---|"
awk -F'\t' '{ printf "| %s | %s | %s |\n", $1, $2, $3 }' "$rows"
