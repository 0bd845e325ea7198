#!/usr/bin/env bash
# The meter screens on a real terminal (tmux) against the simulated One
# Touch II on a pty: read and set the clock, zero the datalog only after
# Y, and a meter that goes away during a wait.
set -euo pipefail
build="$(cd "$1" && pwd)"
glytab="$build/glytab"
sim="$build/glytab-metersim"
sock="glytab-e2e-meter1-$$"
dir="$(mktemp -d)"
simpid=""
t() { tmux -L "$sock" "$@"; }
stopsim() { [ -n "$simpid" ] && kill "$simpid" 2>/dev/null; wait "$simpid" 2>/dev/null || true; simpid=""; }
cleanup() { t kill-server 2>/dev/null || true; stopsim; rm -rf "$dir"; }
trap cleanup EXIT
fail() { echo "FAIL: $*"; t capture-pane -p -t s 2>/dev/null || true; cat "$dir/sim.log" 2>/dev/null || true; exit 1; }

wait_for() {
    for _ in $(seq 100); do
        t capture-pane -p -t s | grep -qF -- "$1" && return 0
        sleep 0.1
    done
    fail "the screen never showed: $1"
}
wait_log() {
    for _ in $(seq 100); do
        grep -qF -- "$1" "$dir/sim.log" 2>/dev/null && return 0
        sleep 0.1
    done
    fail "the meter's log never showed: $1"
}
row() { t capture-pane -p -t s | sed -n "$1p" | sed 's/ *$//'; }
status() {
    for _ in $(seq 100); do [ -s "$dir/status" ] && { cat "$dir/status"; return; }; sleep 0.1; done
    fail "the program did not end"
}
# CPU ticks the program used over 3 seconds.
cpu3() {
    local pid a b
    pid="$(cat "$dir/pid")"
    a="$(awk '{print $14 + $15}' "/proc/$pid/stat")"
    sleep 3
    b="$(awk '{print $14 + $15}' "/proc/$pid/stat")"
    echo $((b - a))
}

startsim() {
    "$sim" --pty-link "$dir/meter" --log "$dir/sim.log" --clock '03/30/96 08:30:00' "$@" > "$dir/sim.out" &
    simpid=$!
    for _ in $(seq 50); do [ -e "$dir/meter" ] && return 0; sleep 0.1; done
    fail "the simulator made no pty"
}
start() {
    local args="${1:-}"
    t kill-server 2>/dev/null || true
    rm -f "$dir/status" "$dir/pid"
    cat > "$dir/run" <<RUN
cd '$dir'
GLYTAB_COM1='$dir/meter' sh -c 'echo \$\$ > pid; exec "$glytab" $args'
echo \$? > status
sleep 30
RUN
    t -f /dev/null new-session -d -s s -x 80 -y 25 "bash '$dir/run'"
    wait_for "Z - Zero the meter datalog"
}

startsim --model onetouch
start

# Read the clock.
t send-keys -t s t
wait_for "R - Read date and time"
t send-keys -t s r
wait_for "Press any key to exit."
wait_log "cmd: DMF"
case "$(row 12)" in
    "                      SAT,03/30/96, 8:30:"*) ;;
    *) fail "clock row: $(row 12)" ;;
esac
t send-keys -t s Space
wait_for "S - Set date and time"

# Set it: the meter receives the two-digit fields with seconds 00.
t send-keys -t s s
wait_for "Enter date/time (mm/dd/yy hh:mm[:ss) ?"
t send-keys -t s -l "1/5/96 8:05"
t send-keys -t s Enter
wait_log "cmd: DMT01/05/96 08:05:00"
wait_for "R - Read date and time"
t send-keys -t s r
wait_for "Press any key to exit."
case "$(row 12)" in
    "                      FRI,01/05/96, 8:05:"*) ;;
    *) fail "clock row after setting: $(row 12)" ;;
esac
t send-keys -t s Space
wait_for "R - Read date and time"
t send-keys -t s x
wait_for "Z - Zero the meter datalog"

# Zero: a lower-case y sends nothing, Y zeroes.
t send-keys -t s z
wait_for "Please press Y (upper case) to confirm."
t send-keys -t s y
wait_for "Z - Zero the meter datalog"
sleep 0.5
grep -qF "cmd: DMZ" "$dir/sim.log" && fail "y zeroed the datalog"
t send-keys -t s z
wait_for "Please press Y (upper case) to confirm."
t send-keys -t s Y
wait_log "cmd: DMZ"
wait_log "datalog zeroed"
wait_for "Z - Zero the meter datalog"
t capture-pane -p -t s | grep -qF "may have failed" && fail "zeroing reported as failed"
t send-keys -t s Escape
[ "$(status)" = 0 ] || fail "ESC gave status $(cat "$dir/status")"
stopsim

# The meter goes away while the program waits for it: the wait screen
# stays, idle, until ESC; the program goes on and ends normally.
rm -f "$dir/sim.log"
startsim --model onetouch --fault silent
start
t send-keys -t s t
wait_for "R - Read date and time"
t send-keys -t s r
wait_for "Waiting on meter"
stopsim
sleep 0.5
ticks="$(cpu3)"
[ "$ticks" -le 30 ] || fail "the wait used $ticks CPU ticks in 3 s after the link went away"
echo "CPU ticks in 3 s of waiting on the lost line: $ticks"
t capture-pane -p -t s | grep -qF "Waiting on meter" || fail "the wait screen went away"
t send-keys -t s Escape
wait_for "R - Read date and time"
# A second read waits again on the dead line; ESC ends it too.
t send-keys -t s r
wait_for "Waiting on meter"
t send-keys -t s Escape
wait_for "R - Read date and time"
t send-keys -t s x
wait_for "Z - Zero the meter datalog"
t send-keys -t s Escape
[ "$(status)" = 0 ] || fail "ESC after the link loss gave status $(cat "$dir/status")"
echo PASS
