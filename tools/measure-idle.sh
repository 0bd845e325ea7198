#!/usr/bin/env bash
# Measures the CPU that build/glytab uses while it waits at a menu.
# Usage: bash tools/measure-idle.sh [build-dir] [seconds] [keys to send first...]
# With GLYTAB_COM1 set in the environment the program runs against that device.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
secs="${2:-10}"
shift 2 || shift $# || true
sock="glytab-idle-$$"
tmux -L "$sock" -f /dev/null new-session -d -s s -x 80 -y 25 \
    "GLYTAB_COM1='${GLYTAB_COM1:-}' exec '$build/glytab'"
trap 'tmux -L "$sock" kill-server 2>/dev/null || true' EXIT
sleep 1
for k in "$@"; do tmux -L "$sock" send-keys -t s "$k"; sleep 0.5; done
pid="$(tmux -L "$sock" display -p -t s '#{pane_pid}')"
tick="$(getconf CLK_TCK)"
cpu() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
a="$(cpu)"; sleep "$secs"; b="$(cpu)"
awk -v a="$a" -v b="$b" -v t="$tick" -v s="$secs" \
    'BEGIN { printf "CPU while waiting: %.2f s of %d s = %.2f %% of one CPU\n", (b-a)/t, s, 100*(b-a)/t/s }'
