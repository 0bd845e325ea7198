#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, ASan, UBSan) and runs each
# for a bounded time on a copy of its seed corpus. A finding fails the run;
# its input is kept in <work>/<target>/artifacts.
# Usage: bash tools/fuzz.sh [seconds per target] [work dir] [target...]
#   FUZZ_JOBS=n runs n targets at once (default 2); FUZZ_WORKERS=n gives
#   each target n processes on one corpus (default 1); FUZZ_RUNS=n stops
#   each process after n executions instead of the time; FUZZ_BUILD names
#   the build folder (default build-fuzz).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
secs="${1:-45}"
work="${2:-$root/build-fuzz/runs}"
shift 2 || shift $# || true
cxx="${FUZZ_CXX:-clang++-14}"
command -v "$cxx" > /dev/null || { echo "fuzz: no $cxx; skipped"; exit 0; }
build="${FUZZ_BUILD:-$root/build-fuzz}"
cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER="$cxx" -DGLYTAB_FUZZ=ON -DGLYTAB_TESTS=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build "$build" -j"${FUZZ_BUILD_JOBS:-$(nproc)}" > /dev/null
targets=("$@")
if ((${#targets[@]} == 0)); then
    for f in "$root"/tests/fuzz/targets/*.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:symbolize=1"
export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

run_one() {
    local t="$1" dir="$work/$1"
    rm -rf "$dir"
    mkdir -p "$dir/corpus" "$dir/artifacts"
    cp "$root/tests/fuzz/corpus/$t/"* "$dir/corpus/"
    local limit=(-max_total_time="$secs")
    [ -n "${FUZZ_RUNS:-}" ] && limit=(-runs="$FUZZ_RUNS")
    local workers="${FUZZ_WORKERS:-1}" par=()
    ((workers > 1)) && par=(-jobs="$workers" -workers="$workers")
    # inputs of a few hundred bytes reach every state of the line and
    # screen targets; longer ones only make each run slower
    local len=4096
    case "$t" in receive|replies|getinp) len=1024 ;; esac
    if (cd "$dir" && "$build/tests/fuzz/fuzz_$t" "${limit[@]}" "${par[@]}" \
        -dict="$root/tests/fuzz/dict/$t.dict" -artifact_prefix="$dir/artifacts/" \
        -print_final_stats=1 -max_len="$len" -timeout=10 -rss_limit_mb=1024 \
        "$dir/corpus" > "$dir/log" 2>&1) && ! ls "$dir/artifacts/"* > /dev/null 2>&1; then
        # with several processes each has its log (the main log repeats them)
        local runs speed logs=("$dir"/fuzz-*.log)
        [ -e "${logs[0]}" ] || logs=("$dir/log")
        runs="$(cat "${logs[@]}" | grep -o 'stat::number_of_executed_units: *[0-9]*' |
            grep -o '[0-9]*$' | awk '{s += $1} END {print s + 0}')"
        speed="$(cat "${logs[@]}" | grep -o 'stat::average_exec_per_sec: *[0-9]*' |
            grep -o '[0-9]*$' | awk '{s += $1} END {print s + 0}')"
        echo "fuzz $t: $runs executions, $speed/s, no finding"
    else
        echo "fuzz $t: FINDING (input kept in $dir/artifacts)"
        cat "$dir"/log "$dir"/fuzz-*.log 2>/dev/null |
            grep -E "ERROR|check failed|runtime error|SUMMARY" | head -5
        return 1
    fi
}

failed=0
pids=()
names=()
for t in "${targets[@]}"; do
    run_one "$t" & pids+=($!); names+=("$t")
    while (($(jobs -rp | wc -l) >= ${FUZZ_JOBS:-2})); do sleep 1; done
done
for i in "${!pids[@]}"; do
    wait "${pids[$i]}" || failed=1
done
exit "$failed"
