#!/usr/bin/env bash
# The meter screens on a real terminal (tmux) against the simulated One
# Touch II on a pty: read and set the clock, zero the datalog only after
# Y, and a meter that goes away during a wait.
set -euo pipefail
source "$(dirname "$0")/lib/e2e.bash"
e2e_init "$1" meter1

# CPU ticks the program used over 3 seconds.
cpu3() {
    local pid a b
    pid="$(cat "$E2E_DIR/pid")"
    a="$(awk '{print $14 + $15}' "/proc/$pid/stat")"
    sleep 3
    b="$(awk '{print $14 + $15}' "/proc/$pid/stat")"
    echo $((b - a))
}
# The program at its main menu.
start() {
    e2e_start "$@"
    e2e_wait_for "Z - Zero the meter datalog"
}

e2e_sim_start --model onetouch
start

# Read the clock.
e2e_keys t
e2e_wait_for "R - Read date and time"
e2e_keys r
e2e_wait_for "Press any key to exit."
e2e_wait_log "cmd: DMF"
case "$(e2e_row 12)" in
    "                      SAT,03/30/96, 8:30:"*) ;;
    *) e2e_fail "clock row: $(e2e_row 12)" ;;
esac
e2e_keys Space
e2e_wait_for "S - Set date and time"

# Set it: the meter receives the two-digit fields with seconds 00.
e2e_keys s
e2e_wait_for "Enter date/time (mm/dd/yy hh:mm[:ss) ?"
e2e_type "1/5/96 8:05"
e2e_keys Enter
e2e_wait_log "cmd: DMT01/05/96 08:05:00"
e2e_wait_for "R - Read date and time"
e2e_keys r
e2e_wait_for "Press any key to exit."
case "$(e2e_row 12)" in
    "                      FRI,01/05/96, 8:05:"*) ;;
    *) e2e_fail "clock row after setting: $(e2e_row 12)" ;;
esac
e2e_keys Space
e2e_wait_for "R - Read date and time"
e2e_keys x
e2e_wait_for "Z - Zero the meter datalog"

# Zero: a lower-case y sends nothing, Y zeroes.
e2e_keys z
e2e_wait_for "Please press Y (upper case) to confirm."
e2e_keys y
e2e_wait_for "Z - Zero the meter datalog"
sleep 0.5
grep -qF "cmd: DMZ" "$E2E_DIR/sim.log" && e2e_fail "y zeroed the datalog"
e2e_keys z
e2e_wait_for "Please press Y (upper case) to confirm."
e2e_keys Y
e2e_wait_log "cmd: DMZ"
e2e_wait_log "datalog zeroed"
e2e_wait_for "Z - Zero the meter datalog"
e2e_screen | grep -qF "may have failed" && e2e_fail "zeroing reported as failed"
e2e_keys Escape
[ "$(e2e_status)" = 0 ] || e2e_fail "ESC gave status $(cat "$E2E_DIR/status")"
e2e_sim_stop

# The meter goes away while the program waits for it: the wait screen
# stays, idle, until ESC; the program goes on and ends normally.
rm -f "$E2E_DIR/sim.log"
e2e_sim_start --model onetouch --fault silent
start
e2e_keys t
e2e_wait_for "R - Read date and time"
e2e_keys r
e2e_wait_for "Waiting on meter"
e2e_sim_stop
sleep 0.5
ticks="$(cpu3)"
# a spinning wait would take all 300 ticks; the figure itself is reported
[ "$ticks" -le 150 ] || e2e_fail "the wait used $ticks CPU ticks in 3 s after the link went away"
echo "CPU ticks in 3 s of waiting on the lost line: $ticks"
e2e_screen | grep -qF "Waiting on meter" || e2e_fail "the wait screen went away"
e2e_keys Escape
e2e_wait_for "R - Read date and time"
# A second read waits again on the dead line; ESC ends it too.
e2e_keys r
e2e_wait_for "Waiting on meter"
e2e_keys Escape
e2e_wait_for "R - Read date and time"
e2e_keys x
e2e_wait_for "Z - Zero the meter datalog"
e2e_keys Escape
[ "$(e2e_status)" = 0 ] || e2e_fail "ESC after the link loss gave status $(cat "$E2E_DIR/status")"
e2e_pass
