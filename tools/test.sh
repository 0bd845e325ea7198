#!/usr/bin/env bash
# Builds everything and runs every test: unit, scenario and end-to-end.
# Usage: bash tools/test.sh [build-dir] [extra cmake arguments...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
shift || true
bash "$root/tools/deps.sh" --tests
jobs="$(nproc)"
cmake -S "$root" -B "$build" -DGLYTAB_TESTS=ON "$@" >/dev/null
cmake --build "$build" -j"$jobs"
ctest --test-dir "$build" --output-on-failure -j"$jobs" --timeout 300
