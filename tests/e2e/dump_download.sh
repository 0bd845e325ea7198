#!/usr/bin/env bash
# The dump menu on a real terminal (tmux) against the simulated One Touch II
# on a pty: download about 50 readings into a raw and a QuattroPro file,
# read the raw file back in a second run and show it, and time a download
# of 255 records against the line time of its bytes at 9600 baud.
set -euo pipefail
source "$(dirname "$0")/lib/e2e.bash"
e2e_init "$1" dump
dir="$E2E_DIR"
start() {
    e2e_start
    e2e_wait_for "Z - Zero the meter datalog"
}

# Run 1: download with F into the raw file, then export it as QuattroPro.
e2e_sim_start --model onetouch
start
e2e_keys d
e2e_wait_for "R - Read from file"
[ "$(e2e_row 8)" = "         F - dump to File" ] || e2e_fail "row 8: $(e2e_row 8)"
e2e_keys f
e2e_wait_for "Name? glytab.dmp"
e2e_keys Enter
e2e_wait_for "F - dump 49 records to File" 30
[ -f "$dir/glytab.dmp" ] || e2e_fail "no raw file"
[ "$(wc -l < "$dir/glytab.dmp")" = 50 ] || e2e_fail "raw file has $(wc -l < "$dir/glytab.dmp") lines"
[ "$(grep -c $'\r$' "$dir/glytab.dmp")" = 50 ] || e2e_fail "raw lines do not all end in CR LF"
head -1 "$dir/glytab.dmp" | grep -q '^ 049,"' || e2e_fail "raw header: $(head -1 "$dir/glytab.dmp")"
sed -n 2p "$dir/glytab.dmp" | grep -qF '"FRI","03/29/96"," 6:53:00 PM","  117 ", 06 087A' \
    || e2e_fail "first record: $(sed -n 2p "$dir/glytab.dmp")"
[ "$(e2e_row 16)" = "         V - reVerse order of 49 records" ] || e2e_fail "row 16: $(e2e_row 16)"

e2e_keys q
e2e_wait_for "C - don't dump Check, error, and high readings"
e2e_keys f
e2e_wait_for "Name? glytab.csv"
e2e_keys Enter
e2e_wait_for "Q - change dump format to raw from QuattroPro"
for _ in $(seq 50); do [ -s "$dir/glytab.csv" ] && break; sleep 0.1; done
n="$(wc -l < "$dir/glytab.csv")"
[ "$n" -ge 30 ] || e2e_fail "QuattroPro file has $n lines"
[ "$(grep -cE $'^[0-9]{2}/[0-9]{2}/[0-9]{2},[0-9]{1,2}:[0-9]{2}:00 [AP]M, *[0-9]+\\.[0-9]{2}\r$' "$dir/glytab.csv")" = "$n" ] \
    || e2e_fail "QuattroPro lines: $(head -3 "$dir/glytab.csv")"
[ "$(head -1 "$dir/glytab.csv")" = $'03/29/96,6:53:00 PM,117.00\r' ] || e2e_fail "first csv line: $(head -1 "$dir/glytab.csv")"
e2e_keys Escape
e2e_wait_for "D - Dump memory"
e2e_keys Escape
[ "$(e2e_status)" = 0 ] || e2e_fail "exit status $(cat "$dir/status")"
ls -a "$dir" | grep -q '^\.glytab' && e2e_fail "a temporary file was left behind"

# Run 2: read the raw file back and show it.
start
e2e_keys d
e2e_wait_for "R - Read from file"
e2e_keys r
e2e_wait_for "Name? glytab.dmp"
e2e_keys Enter
e2e_wait_for "F - dump 49 records to File"
e2e_keys s
e2e_wait_for "(1 of 50) Press ESC or X to exit; Page Up/Down; Arrow Up/Down."
[ "$(e2e_row 1)" = "$(head -1 "$dir/glytab.dmp" | tr -d '"\r')" ] || e2e_fail "row 1: $(e2e_row 1)"
[ "$(e2e_row 2)" = "FRI,03/29/96, 6:53:00 PM,  117 , 06 087A" ] || e2e_fail "row 2: $(e2e_row 2)"
e2e_keys PageDown
e2e_wait_for "(25 of 50)"
e2e_keys Escape
e2e_wait_for "E - Erase 49 records from dump buffer"
e2e_keys Escape
e2e_wait_for "D - Dump memory"
e2e_keys Escape
[ "$(e2e_status)" = 0 ] || e2e_fail "exit status $(cat "$dir/status")"

# Run 3: 255 records at 9600 baud, timed from the dump command to the file.
for i in $(seq 0 254); do
    printf '1996-03-%02d %02d:%02d GLUCOSE %d %d\n' $((1 + i / 100)) $((6 + i % 100 / 10)) $((i % 60)) \
        $((80 + i % 200)) $((i % 16))
done > "$dir/many.txt"
e2e_sim_stop
e2e_sim_start --model onetouch --readings "$dir/many.txt"
: > "$dir/sim.log"
start
e2e_dump_to_file
e2e_keys C-u
e2e_type "many.dmp"
e2e_keys Enter
t0=""
for _ in $(seq 400); do
    grep -q "cmd: DMP" "$dir/sim.log" && { t0="$(date +%s.%N)"; break; }
    sleep 0.02
done
[ -n "$t0" ] || e2e_fail "the meter never got the dump command"
t1=""
for _ in $(seq 3000); do
    [ -s "$dir/many.dmp" ] && { t1="$(date +%s.%N)"; break; }
    sleep 0.02
done
[ -n "$t1" ] || e2e_fail "no file after the long download"
[ "$(wc -l < "$dir/many.dmp")" = 256 ] || e2e_fail "many.dmp has $(wc -l < "$dir/many.dmp") lines"
# Bytes on the line: the header ("P" + text + CR LF) and each record ("P " + text + CR LF).
bytes="$(awk 'NR == 1 { n += length($0) - 1 + 1 + 2 } NR > 1 { n += length($0) - 1 + 4 } END { print n }' "$dir/many.dmp")"
awk -v b="$bytes" -v t0="$t0" -v t1="$t1" 'BEGIN {
    line = b * 10 / 9600; took = t1 - t0 - 0.02;
    printf "255 records: %d bytes, line time %.2f s, download %.2f s (%.1f%%)\n", b, line, took, 100 * took / line }'
# The figure is reported, not enforced: these machines are shared and noisy.
e2e_keys Escape
e2e_wait_for "D - Dump memory"
e2e_keys Escape
[ "$(e2e_status)" = 0 ] || e2e_fail "exit status $(cat "$dir/status")"
e2e_pass
