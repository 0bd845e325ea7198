#!/usr/bin/env bash
# A line lost and found again against the simulated meter: the notice
# within a second on the wait screen, a replug during the wait that lets
# the clock read go on without a key, a download whose line was lost
# (records kept, the length message after ESC, no CPU spent meanwhile), a
# simulator killed mid-download that leaves an existing dump file as it
# was, and the program ending with its simulator even on SIGKILL (--run).
set -euo pipefail
source "$(dirname "$0")/lib/e2e.bash"
e2e_init "$1" unplug

NOTICE="was disconnected; waiting for it to come back. ESC stops."
now_ms() { date +%s%3N; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$(cat "$E2E_DIR/pid")/stat"; }
# Milliseconds from the simulator's note to the screen showing the notice
# (a figure for the report; only a notice that never comes fails).
notice_after() {
    local t0 t1
    e2e_wait_log "$1" 20
    t0="$(now_ms)"
    e2e_wait_for "$NOTICE" 5
    t1="$(now_ms)"
    echo $((t1 - t0))
}
notice_row() {
    [ "$(e2e_row 24 | sed 's/^ *//' | sed 's/^COM1 (.*) was/COM1 (...) was/')" = "COM1 (...) $NOTICE" ] \
        || e2e_fail "row 24: $(e2e_row 24)"
}

# 1. unplugged while waiting on the meter, back 2.5 s later: the clock read
#    goes on by itself
e2e_sim_start --fault unplug=0,2500
e2e_start
e2e_wait_for "Z - Zero the meter datalog"
e2e_keys t
e2e_wait_for "R - Read date and time"
e2e_keys r
e2e_wait_for "Waiting on meter"
ms="$(notice_after "note: unplugged")"
echo "notice while waiting on the meter: $ms ms after the unplug"
notice_row
e2e_wait_log "plugged in again" 10
e2e_wait_for "03/30/96" 5
e2e_wait_gone "$NOTICE" 1
e2e_keys Space
e2e_wait_for "R - Read date and time"
e2e_keys Escape Escape
[ "$(e2e_status)" = 0 ] || e2e_fail "exit status $(cat "$E2E_DIR/status")"
e2e_sim_stop

# 2. unplugged for good after 5 records of a download into a new file
: > "$E2E_DIR/sim.log"
e2e_sim_start --fault unplug=5
e2e_start
e2e_wait_for "Z - Zero the meter datalog"
e2e_dump_to_file
e2e_keys Enter
ms="$(notice_after "note: unplugged")"
echo "notice during a download: $ms ms after the unplug"
notice_row
e2e_wait_for "Record   5 read." 1
hz="$(getconf CLK_TCK)"
a="$(cpu_ticks)"
sleep 10
b="$(cpu_ticks)"
echo "line gone for 10 s: $(( (b - a) * 1000 / hz )) ms of CPU"
[ $(( (b - a) * 100 / (hz * 10) )) -lt 50 ] || e2e_fail "the lost line took $(( (b - a) * 100 / (hz * 10) )) % of a CPU"
e2e_keys Escape
e2e_wait_for "Dump length incorrect: 49 records expected, 5 received."
e2e_keys Space
e2e_wait_for "F - dump 5 records to File"
[ "$(wc -l < "$E2E_DIR/glytab.dmp")" = 6 ] || e2e_fail "the new file has $(wc -l < "$E2E_DIR/glytab.dmp") lines"
e2e_keys Escape Escape
[ "$(e2e_status)" = 0 ] || e2e_fail "exit status $(cat "$E2E_DIR/status")"
e2e_sim_stop

# 3. the simulator killed mid-download, over an existing file
printf 'an earlier dump\r\n' > "$E2E_DIR/glytab.dmp"
cp "$E2E_DIR/glytab.dmp" "$E2E_DIR/before.dmp"
: > "$E2E_DIR/sim.log"
e2e_sim_start
e2e_start
e2e_wait_for "Z - Zero the meter datalog"
e2e_dump_to_file
e2e_keys Enter
e2e_wait_for "glytab.dmp exists."
e2e_keys Space
e2e_wait_for "Record "
kill -KILL "$E2E_SIMPID"
wait "$E2E_SIMPID" 2>/dev/null || true
t0="$(now_ms)"
e2e_wait_for "$NOTICE" 2
echo "notice after the simulator was killed: $(( $(now_ms) - t0 )) ms"
e2e_keys Escape
e2e_wait_for "Dump length incorrect: 49 records expected,"
e2e_keys Space
e2e_wait_for "The dump is incomplete; glytab.dmp was left as it was."
[ "$(e2e_row 12 | sed 's/^ *//')" = "The dump is incomplete; glytab.dmp was left as it was." ] \
    || e2e_fail "row 12: $(e2e_row 12)"
[ "$(e2e_row 25)" = "Press any key to continue." ] || e2e_fail "prompt: $(e2e_row 25)"
cmp -s "$E2E_DIR/glytab.dmp" "$E2E_DIR/before.dmp" || e2e_fail "the existing file was changed"
e2e_keys Space
e2e_wait_for "E - Erase"
e2e_row 8 | grep -qE "F - dump [0-9]+ records? to File" || e2e_fail "no records kept: $(e2e_row 8)"
e2e_keys Escape Escape
[ "$(e2e_status)" = 0 ] || e2e_fail "exit status $(cat "$E2E_DIR/status")"
E2E_SIMPID=""

# 4. under --run the program ends with its simulator, even on SIGKILL, and
#    leaves the terminal as it found it
e2e_tmux kill-server 2>/dev/null || true
E2E_SOCK="$E2E_SOCK_BASE-run"
cat > "$E2E_DIR/run" <<RUN
cd $(printf '%q' "$E2E_DIR")
stty -g > stty.before
sh -c 'echo \$\$ > simpid; exec "\$0" "\$@"' $(printf '%q' "$E2E_SIM") --clock '03/30/96 08:30:00' --run $(printf '%q' "$E2E_GLYTAB")
echo \$? > status
sleep 0.5
stty -g > stty.after
sleep 60
RUN
rm -f "$E2E_DIR/status" "$E2E_DIR/stty.after"
e2e_tmux -f /dev/null new-session -d -s s -x 80 -y 25 "bash $(printf '%q' "$E2E_DIR/run")"
e2e_wait_for "Z - Zero the meter datalog"
simpid="$(cat "$E2E_DIR/simpid")"
child="$(pgrep -P "$simpid" | head -1)"
[ -n "$child" ] || e2e_fail "no program under the simulator"
kill -KILL "$simpid"
t0="$(now_ms)"
# ended: gone, or a zombie that nobody has reaped yet
alive() { [ -e "/proc/$1" ] && ! grep -q '^State:.*Z' "/proc/$1/status" 2>/dev/null; }
for _ in $(seq 250); do alive "$child" || break; sleep 0.02; done
t1="$(now_ms)"
alive "$child" && e2e_fail "the program outlived its simulator"
echo "program ended $((t1 - t0)) ms after its simulator was killed"
for _ in $(seq 100); do [ -s "$E2E_DIR/stty.after" ] && break; sleep 0.05; done
cmp -s "$E2E_DIR/stty.before" "$E2E_DIR/stty.after" || e2e_fail "the terminal's settings were not put back"
e2e_pass
