#!/usr/bin/env bash
# Builds the program and runs it against the simulated meter on a pty.
# Usage: bash tools/demo.sh [profile|onetouch] [glytab options...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
model="${1:-profile}"
shift || true
bash "$root/tools/deps.sh"
cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)" --target glytab glytab-metersim
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
# The simulator runs the program on its pty and ends with it; its log of the
# commands it received is kept beside, so nothing writes over the screen.
status=0
"$build/glytab-metersim" --model "$model" --log "$dir/meter.log" --run "$build/glytab" "$@" || status=$?
exit "$status"
