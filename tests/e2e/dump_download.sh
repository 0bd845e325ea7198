#!/usr/bin/env bash
# The dump menu on a real terminal (tmux) against the simulated One Touch II
# on a pty: download about 50 readings into a raw and a QuattroPro file,
# read the raw file back in a second run and show it, and time a download
# of 255 records against the line time of its bytes at 9600 baud.
set -euo pipefail
build="$(cd "$1" && pwd)"
glytab="$build/glytab"
sim="$build/glytab-metersim"
sock="glytab-e2e-dump-$$"
dir="$(mktemp -d)"
simpid=""
t() { tmux -L "$sock" "$@"; }
stopsim() { [ -n "$simpid" ] && kill "$simpid" 2>/dev/null; wait "$simpid" 2>/dev/null || true; simpid=""; }
cleanup() { t kill-server 2>/dev/null || true; stopsim; rm -rf "$dir"; }
trap cleanup EXIT
fail() { echo "FAIL: $*"; t capture-pane -p -t s 2>/dev/null || true; cat "$dir/sim.log" 2>/dev/null || true; exit 1; }

# Waits until the pane shows the text (at most $2 tenths of a second, 100 by default).
wait_for() {
    for _ in $(seq "${2:-100}"); do
        t capture-pane -p -t s | grep -qF -- "$1" && return 0
        sleep 0.1
    done
    fail "the screen never showed: $1"
}
row() { t capture-pane -p -t s | sed -n "$1p" | sed 's/ *$//'; }
status() {
    for _ in $(seq 100); do [ -s "$dir/status" ] && { cat "$dir/status"; return; }; sleep 0.1; done
    fail "the program did not end"
}
startsim() {
    stopsim
    rm -f "$dir/meter"
    "$sim" --pty-link "$dir/meter" --log "$dir/sim.log" --clock '03/30/96 08:30:00' "$@" > "$dir/sim.out" &
    simpid=$!
    for _ in $(seq 50); do [ -e "$dir/meter" ] && return 0; sleep 0.1; done
    fail "the simulator made no pty"
}
start() {
    t kill-server 2>/dev/null || true
    rm -f "$dir/status"
    cat > "$dir/run" <<RUN
cd '$dir'
GLYTAB_COM1='$dir/meter' "$glytab"
echo \$? > status
sleep 30
RUN
    t -f /dev/null new-session -d -s s -x 80 -y 25 "bash '$dir/run'"
    wait_for "Z - Zero the meter datalog"
}

# Run 1: download with F into the raw file, then export it as QuattroPro.
startsim --model onetouch
start
t send-keys -t s d
wait_for "R - Read from file"
[ "$(row 8)" = "         F - dump to File" ] || fail "row 8: $(row 8)"
t send-keys -t s f
wait_for "Name? glytab.dmp"
t send-keys -t s Enter
wait_for "F - dump 49 records to File" 300
[ -f "$dir/glytab.dmp" ] || fail "no raw file"
[ "$(wc -l < "$dir/glytab.dmp")" = 50 ] || fail "raw file has $(wc -l < "$dir/glytab.dmp") lines"
[ "$(grep -c $'\r$' "$dir/glytab.dmp")" = 50 ] || fail "raw lines do not all end in CR LF"
head -1 "$dir/glytab.dmp" | grep -q '^ 049,"' || fail "raw header: $(head -1 "$dir/glytab.dmp")"
sed -n 2p "$dir/glytab.dmp" | grep -qF '"FRI","03/29/96"," 6:53:00 PM","  117 ", 06 087A' \
    || fail "first record: $(sed -n 2p "$dir/glytab.dmp")"
[ "$(row 16)" = "         V - reVerse order of 49 records" ] || fail "row 16: $(row 16)"

t send-keys -t s q
wait_for "C - don't dump Check, error, and high readings"
t send-keys -t s f
wait_for "Name? glytab.csv"
t send-keys -t s Enter
wait_for "Q - change dump format to raw from QuattroPro"
for _ in $(seq 50); do [ -s "$dir/glytab.csv" ] && break; sleep 0.1; done
n="$(wc -l < "$dir/glytab.csv")"
[ "$n" -ge 30 ] || fail "QuattroPro file has $n lines"
[ "$(grep -cE $'^[0-9]{2}/[0-9]{2}/[0-9]{2},[0-9]{1,2}:[0-9]{2}:00 [AP]M, *[0-9]+\\.[0-9]{2}\r$' "$dir/glytab.csv")" = "$n" ] \
    || fail "QuattroPro lines: $(head -3 "$dir/glytab.csv")"
[ "$(head -1 "$dir/glytab.csv")" = $'03/29/96,6:53:00 PM,117.00\r' ] || fail "first csv line: $(head -1 "$dir/glytab.csv")"
t send-keys -t s Escape
wait_for "D - Dump memory"
t send-keys -t s Escape
[ "$(status)" = 0 ] || fail "exit status $(cat "$dir/status")"
ls -a "$dir" | grep -q '^\.glytab' && fail "a temporary file was left behind"

# Run 2: read the raw file back and show it.
start
t send-keys -t s d
wait_for "R - Read from file"
t send-keys -t s r
wait_for "Name? glytab.dmp"
t send-keys -t s Enter
wait_for "F - dump 49 records to File"
t send-keys -t s s
wait_for "(1 of 50) Press ESC or X to exit; Page Up/Down; Arrow Up/Down."
[ "$(row 1)" = "$(head -1 "$dir/glytab.dmp" | tr -d '"\r')" ] || fail "row 1: $(row 1)"
[ "$(row 2)" = "FRI,03/29/96, 6:53:00 PM,  117 , 06 087A" ] || fail "row 2: $(row 2)"
t send-keys -t s PageDown
wait_for "(25 of 50)"
t send-keys -t s Escape
wait_for "E - Erase 49 records from dump buffer"
t send-keys -t s Escape
wait_for "D - Dump memory"
t send-keys -t s Escape
[ "$(status)" = 0 ] || fail "exit status $(cat "$dir/status")"

# Run 3: 255 records at 9600 baud, timed from the dump command to the file.
for i in $(seq 0 254); do
    printf '1996-03-%02d %02d:%02d GLUCOSE %d %d\n' $((1 + i / 100)) $((6 + i % 100 / 10)) $((i % 60)) \
        $((80 + i % 200)) $((i % 16))
done > "$dir/many.txt"
startsim --model onetouch --readings "$dir/many.txt"
: > "$dir/sim.log"
start
t send-keys -t s d
wait_for "R - Read from file"
t send-keys -t s f
wait_for "Name? glytab.dmp"
t send-keys -t s C-u
t send-keys -t s -l "many.dmp"
t send-keys -t s Enter
t0=""
for _ in $(seq 400); do
    grep -q "cmd: DMP" "$dir/sim.log" && { t0="$(date +%s.%N)"; break; }
    sleep 0.02
done
[ -n "$t0" ] || fail "the meter never got the dump command"
t1=""
for _ in $(seq 3000); do
    [ -s "$dir/many.dmp" ] && { t1="$(date +%s.%N)"; break; }
    sleep 0.02
done
[ -n "$t1" ] || fail "no file after the long download"
[ "$(wc -l < "$dir/many.dmp")" = 256 ] || fail "many.dmp has $(wc -l < "$dir/many.dmp") lines"
# Bytes on the line: the header ("P" + text + CR LF) and each record ("P " + text + CR LF).
bytes="$(awk 'NR == 1 { n += length($0) - 1 + 1 + 2 } NR > 1 { n += length($0) - 1 + 4 } END { print n }' "$dir/many.dmp")"
awk -v b="$bytes" -v t0="$t0" -v t1="$t1" 'BEGIN {
    line = b * 10 / 9600; took = t1 - t0 - 0.02;
    printf "255 records: %d bytes, line time %.2f s, download %.2f s (%.1f%%)\n", b, line, took, 100 * took / line }'
# The figure is reported, not enforced: these machines are shared and noisy.
t send-keys -t s Escape
wait_for "D - Dump memory"
t send-keys -t s Escape
[ "$(status)" = 0 ] || fail "exit status $(cat "$dir/status")"
echo PASS
