#!/usr/bin/env bash
# The serial line on a real pty: the port opened at the first meter
# operation, waiting with it open costs (almost) no CPU, a meter that goes
# away is told on the wait screen, leaves the program responsive and is
# named on stderr at the exit, and a COM port without a device gives its
# message screen with the reason.
set -euo pipefail
source "$(dirname "$0")/lib/e2e.bash"
e2e_init "$1" serial

# CPU share (percent, integer) of the program over a few seconds.
cpu_share() {
    local pid hz a b
    pid="$(cat "$E2E_DIR/pid")"
    hz="$(getconf CLK_TCK)"
    a="$(awk '{print $14 + $15}' "/proc/$pid/stat")"
    sleep "$1"
    b="$(awk '{print $14 + $15}' "/proc/$pid/stat")"
    echo $(( (b - a) * 100 / (hz * $1) ))
}

e2e_sim_start --quiet
e2e_start
e2e_wait_for "Z - Zero the meter datalog"
e2e_keys c
e2e_wait_for "X - eXit"
[ "$(e2e_row 4)" = "                   A - Port Address: 0x03f8" ] || e2e_fail "row 4: $(e2e_row 4)"
[ "$(e2e_row 14)" = "                   I - IRQ: 4" ] || e2e_fail "row 14: $(e2e_row 14)"
[ "$(e2e_row 5)" = "                       device: $E2E_PTY" ] || e2e_fail "row 5: $(e2e_row 5)"
e2e_keys x
e2e_wait_for "Z - Zero the meter datalog"

# the first meter operation opens the port
e2e_keys t
e2e_wait_for "R - Read date and time"
e2e_keys r
e2e_wait_for "03/30/96"
e2e_keys Space
e2e_wait_for "R - Read date and time"
e2e_keys Escape
e2e_wait_for "Z - Zero the meter datalog"
e2e_keys c
e2e_wait_for "Communications parameters:"
# Figures are reported; only a spinning wait (a whole CPU) fails the test.
share="$(cpu_share 5)"
echo "communications menu, port open: $share % of a CPU"
[ "$share" -lt 50 ] || e2e_fail "the communications menu took $share % of a CPU with the port open"
e2e_keys x
e2e_wait_for "Z - Zero the meter datalog"
share="$(cpu_share 3)"
echo "main menu, port open: $share % of a CPU"
[ "$share" -lt 50 ] || e2e_fail "the main menu took $share % of a CPU with the port open"

# the meter goes away: nothing spins, the program still answers its keys
e2e_sim_stop
e2e_keys t
e2e_wait_for "R - Read date and time"
e2e_keys r
e2e_wait_for "Waiting on meter"
e2e_wait_for "was disconnected; waiting for it to come back. ESC stops." 2
share="$(cpu_share 3)"
echo "waiting on a lost line: $share % of a CPU"
[ "$share" -lt 50 ] || e2e_fail "waiting on a lost line took $share % of a CPU"
e2e_keys Escape
e2e_wait_gone "Waiting on meter"
e2e_wait_for "R - Read date and time"
e2e_keys Escape
e2e_wait_for "Z - Zero the meter datalog"
e2e_keys Escape
[ "$(e2e_status)" = 0 ] || e2e_fail "exit status $(cat "$E2E_DIR/status")"
lines="$(e2e_screen | grep -c "^glytab: COM1 (.*/meter) was disconnected" || true)"
[ "$lines" = 1 ] || e2e_fail "no single exit line naming the device"

# COM3 without a device: its message, status 1
E2E_ENV="GLYTAB_COM3=$E2E_DIR/no-such-tty"
e2e_start
e2e_wait_for "Z - Zero the meter datalog"
e2e_keys c c c
e2e_wait_for "C - COM port: 3"
[ "$(e2e_row 4)" = "                   A - Port Address: (none)" ] || e2e_fail "COM3 row 4: $(e2e_row 4)"
e2e_keys x
e2e_wait_for "Z - Zero the meter datalog"
e2e_keys t
e2e_wait_for "R - Read date and time"
e2e_keys r
e2e_wait_for "COM3 is not available."
[ "$(e2e_row 12)" = "                        COM3 is not available." ] || e2e_fail "row 12: $(e2e_row 12)"
why="$E2E_DIR/no-such-tty: does not exist"
[ "$(e2e_row 14 | sed 's/^ *//')" = "$why" ] || e2e_fail "row 14: $(e2e_row 14)"
[ "$(e2e_row 25)" = "Press any key to exit." ] || e2e_fail "prompt: $(e2e_row 25)"
e2e_keys Space
[ "$(e2e_status)" = 1 ] || e2e_fail "COM3 status $(cat "$E2E_DIR/status")"
e2e_screen | grep -qxF "glytab: $why" || e2e_fail "no exit line with the reason"
e2e_pass
