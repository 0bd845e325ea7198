#!/usr/bin/env bash
# Builds the program and runs it against the simulated meter on a pty, in
# a scratch folder inside the build folder, so the files the demo writes
# (dumps, graphs) stay out of the source tree.
# Usage: bash tools/demo.sh [profile|onetouch] [glytab options...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
model="${1:-profile}"
shift || true
# Only what building and running need; a new build leaves the tests out,
# one already there keeps its settings.
bash "$root/tools/deps.sh"
opts=()
[ -f "$build/CMakeCache.txt" ] || opts=(-DGLYTAB_TESTS=OFF)
cmake -S "$root" -B "$build" "${opts[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)" --target glytab glytab-metersim glytab-export
work="$build/demo"
mkdir -p "$work"
cd "$work"
# The simulator runs the program on its pty and ends with it; its log of the
# commands it received is kept beside, so nothing writes over the screen.
# The configuration is the folder's glytab.cf when there is one, never the
# one GLYTAB names. The simulated downloads go into a history of the demo's
# own, never the user's.
status=0
history="$work/history.sqlite"
env -u GLYTAB GLYTAB_HISTORY="$history" "$build/glytab-metersim" --model "$model" \
    --log "$work/meter.log" --run "$build/glytab" "$@" || status=$?
echo "The demo's files are in $work (try: $build/glytab-export $work/glytab.dmp)," \
    "its history is $history (try: GLYTAB_HISTORY=$history $build/glytab-history downloads)." >&2
exit "$status"
