#!/usr/bin/env bash
# The meter status screens on a real terminal (tmux) against the simulated
# Profile on a pty: inspect all its options, change its language, zero.
set -euo pipefail
build="$(cd "$1" && pwd)"
glytab="$build/glytab"
sim="$build/glytab-metersim"
sock="glytab-e2e-meter2-$$"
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

startsim --model profile --serial PRF1234567 --lang 7 --date dmy --time 24
start "-m profile"

# Inspect: all options at once, then the serial number.
t send-keys -t s s
wait_for "I - Inspect meter status"
t send-keys -t s i
wait_for "A - All Profile option settings"
[ "$(row 1)" = " Profile" ] || fail "meter type row: $(row 1)"
t send-keys -t s a
wait_log "cmd: DMS?"
wait_for "Language: German"
cat > "$dir/want" <<'ROWS'
              A - All Profile option settings
              B - Beeper status: BEEP
              C - strip lot Calibration code: 10
              D - Date format:  D.M.Y.
              E - event averages: NOAVGS
              I - Profile Insulin prompt: NOINSL
              K - Profile new-data-marKer:
              L - message and prompt Language: German
                  Profile language translation: English
              M - communications Mode: RS-232
              P - mmol/L Punctuation: DEC PT
              R - baud Rate: 9600
              S - Serial number:
              T - Time display format: 24:00
              U - glucose Units: MG/DL
              V - Profile software version and date:
              X - eXit
ROWS
t capture-pane -p -t s | sed 's/ *$//' | sed -n '4,20p' > "$dir/shown"
diff "$dir/want" "$dir/shown" || fail "the inspect screen differs"
t send-keys -t s s
wait_log "cmd: DM@"
wait_for "S - Serial number: PRF1234567"
t send-keys -t s x
wait_for "C - Change meter status"

# Change the language to Swedish: the meter reports its new text.
t send-keys -t s c
wait_for "Change meter status"
t send-keys -t s l
wait_for "J - British"
t send-keys -t s 6
wait_log "cmd: DMSL6"
wait_for "Language: Swedish"
t capture-pane -p -t s | grep -qF "S - Serial number" && fail "serial line on the change screen"
[ "$(row 4)" = "              B - Beeper status:" ] || fail "beeper not emptied: $(row 4)"
t send-keys -t s x
wait_for "C - Change meter status"
t send-keys -t s x
wait_for "Z - Zero the meter datalog"

# Zero: only the upper-case Y.
t send-keys -t s z
wait_for "Please press Y (upper case) to confirm."
t send-keys -t s Escape
wait_for "Z - Zero the meter datalog"
t send-keys -t s z
wait_for "Please press Y (upper case) to confirm."
t send-keys -t s Y
wait_log "datalog zeroed"
wait_for "Z - Zero the meter datalog"
[ "$(grep -c "cmd: DMZ" "$dir/sim.log")" = 1 ] || fail "DMZ not sent exactly once"
t send-keys -t s Escape
[ "$(status)" = 0 ] || fail "ESC gave status $(cat "$dir/status")"
echo PASS
