#!/usr/bin/env bash
# Builds the program and runs it against the simulated meter on a pty.
# Usage: bash tools/demo.sh [profile|onetouch] [glytab options...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
model="${1:-profile}"
shift || true
bash "$root/tools/deps.sh"
cmake -S "$root" -B "$build" -DGLYTAB_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target glytab glytab-metersim
dir="$(mktemp -d)"
trap 'kill "$sim" 2>/dev/null || true; wait "$sim" 2>/dev/null || true; rm -rf "$dir"' EXIT
"$build/glytab-metersim" --model "$model" --pty-link "$dir/meter" --log "$dir/meter.log" &
sim=$!
for _ in $(seq 50); do [ -e "$dir/meter" ] && break; sleep 0.1; done
GLYTAB_COM1="$dir/meter" "$build/glytab" "$@"
