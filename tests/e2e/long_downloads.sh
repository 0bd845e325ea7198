#!/usr/bin/env bash
# Long use against the simulated meter on a pty: 50 downloads in a row in
# one run of the program (F, the overwrite answer, E). After the first,
# each leaves the resident memory, the open descriptors and the screen as
# they were and writes the same file byte for byte.
set -euo pipefail
source "$(dirname "$0")/lib/e2e.bash"
e2e_init "$1" longdl
runs="${LONG_DOWNLOADS:-50}"

for i in $(seq 0 9); do
    printf '1996-03-%02d %02d:%02d GLUCOSE %d %d\n' $((1 + i / 10)) $((6 + i % 10)) $((i * 3 % 60)) \
        $((80 + i * 7)) $((i % 16))
done > "$E2E_DIR/readings.txt"
e2e_sim_start --quiet --readings "$E2E_DIR/readings.txt"
e2e_start
e2e_wait_for "Z - Zero the meter datalog"
e2e_keys d
e2e_wait_for "R - Read from file"
pid="$(cat "$E2E_DIR/pid")"
rss() { awk '/^VmRSS:/ {print $2}' "/proc/$pid/status"; }
fds() { ls "/proc/$pid/fd" | wc -l; }

first_sum="" first_screen="" first_fds="" rss1="" rss2="" rssmax=0
for n in $(seq "$runs"); do
    e2e_keys f
    e2e_wait_for "Name? glytab.dmp"
    e2e_keys Enter
    if [ "$n" -gt 1 ]; then
        e2e_wait_for "exists."
        e2e_keys Space
    fi
    e2e_wait_for "F - dump 10 records to File" 30
    sum="$(md5sum < "$E2E_DIR/glytab.dmp")"
    screen="$(e2e_screen)"
    r="$(rss)" f="$(fds)"
    if [ "$n" = 1 ]; then
        [ "$(wc -l < "$E2E_DIR/glytab.dmp")" = 11 ] || e2e_fail "the first file has $(wc -l < "$E2E_DIR/glytab.dmp") lines"
        first_sum="$sum" first_screen="$screen" first_fds="$f" rss1="$r"
    else
        [ "$sum" = "$first_sum" ] || e2e_fail "download $n: the file differs from the first"
        [ "$screen" = "$first_screen" ] || e2e_fail "download $n: the screen differs from the first"
        [ "$f" = "$first_fds" ] || e2e_fail "download $n: $f descriptors open, $first_fds after the first"
        [ "$n" = 2 ] && rss2="$r"
        ((r > rssmax)) && rssmax="$r"
    fi
    e2e_keys e
    e2e_wait_for "F - dump to File"
done
echo "$runs downloads: resident $rss1 kB after the 1st, $rss2 kB after the 2nd, at most $rssmax kB after any later, $(rss) kB at the end; $first_fds descriptors open after each"
# a page or two of settling is allowed; a leak of a dump per download is
# not. AddressSanitizer keeps freed memory in quarantine, so there the
# figure only is reported.
if ! grep -q '^GLYTAB_SANITIZE:BOOL=ON' "$E2E_BUILD/CMakeCache.txt" 2>/dev/null; then
    ((rssmax <= rss2 + 256)) || e2e_fail "the resident memory grew from $rss2 kB to $rssmax kB"
fi
e2e_keys Escape
e2e_wait_for "D - Dump memory"
e2e_keys Escape
[ "$(e2e_status)" = 0 ] || e2e_fail "exit status $(cat "$E2E_DIR/status")"
e2e_pass
