#!/usr/bin/env bash
# Faults on the line, against the simulator's fault options, during a
# download to an existing raw file: each ends in its message or in a wait
# that ESC leaves, no wait spins a CPU, and the old file is replaced only by
# a whole dump (one given up, or incomplete, leaves it as it was).
set -euo pipefail
source "$(dirname "$0")/lib/e2e.bash"
e2e_init "$1" faults

old=$'OLD\r\n'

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

# A waiting screen must cost (almost) nothing.
idle_check() {
    local share
    share="$(cpu_share 2)"
    echo "$1: the screen it waits on costs $share % of a CPU"
    [ "$share" -lt 50 ] || e2e_fail "$1: the wait took $share % of a CPU"
}

# The simulator with the options, the old file, and F in the dump menu.
download() {
    e2e_sim_start --quiet "$@"
    printf '%s' "$old" > "$E2E_DIR/glytab.dmp"
    e2e_start
    e2e_wait_for "Z - Zero the meter datalog"
    e2e_dump_to_file
    e2e_keys Enter
    e2e_wait_for "exists."
    e2e_keys Space
}

# Back in the dump menu, then out; the program ends with status 0.
leave() {
    e2e_wait_for "$1" 20
    e2e_keys Escape
    e2e_wait_for "D - Dump memory"
    e2e_keys Escape
    [ "$(e2e_status)" = 0 ] || e2e_fail "$2: exit status $(cat "$E2E_DIR/status")"
    e2e_sim_stop
}

untouched() {
    printf '%s' "$old" | cmp -s - "$E2E_DIR/glytab.dmp" || e2e_fail "$1: the old file changed"
    ! ls -a "$E2E_DIR" | grep -q '^\.glytab' || e2e_fail "$1: a temporary file was left"
    echo "$1: old file untouched"
}

records() {
    local n
    n="$(wc -l < "$E2E_DIR/glytab.dmp")"
    [ "$n" = "$2" ] || e2e_fail "$1: the file has $n lines, not $2"
    [ "$(grep -c $'\r$' "$E2E_DIR/glytab.dmp")" = "$2" ] || e2e_fail "$1: lines without CR LF"
    echo "$1: file written with $2 lines"
}

# Noise before every reply: passed over, the dump is whole.
download --fault noise=20
leave "F - dump 49 records to File" noise
records noise 50

# The records that came are kept, but an incomplete dump does not replace
# the old file.
incomplete() {
    e2e_wait_for "Dump length incorrect: $2" 20
    e2e_keys Space
    e2e_wait_for "The dump is incomplete; glytab.dmp was left as it was." 10
    e2e_keys Space
    leave "F - dump $3 records to File" "$1"
    untouched "$1"
}

# A wrong count.
download --fault count=3
incomplete count "52 records expected, 49 received." 49

# A count no meter sends (above the buffer's 256 lines): the header is
# bad, the count is shown as written, and the dump is incomplete (what
# came while the message waited was dropped with the keyboard wait).
download --fault count=208
e2e_wait_for "Bad dump header line:" 20
e2e_keys Space
# The record the key's wait cut short may come next, with its checksum
# message (or a few of them), before the count's.
counted=""
for _ in $(seq 400); do
    screen="$(e2e_screen)"
    grep -qF "The dump is incomplete; glytab.dmp was left as it was." <<<"$screen" && break
    msg="$(grep -E "Checksum doesn't match for dump record|Dump length incorrect: " <<<"$screen" || true)"
    if [ -n "$msg" ]; then
        grep -qF "Dump length incorrect: 257 records expected, " <<<"$msg" && counted=1
        e2e_keys Space
        e2e_wait_gone "$msg" 10
    else
        sleep 0.05
    fi
done
[ -n "$counted" ] || e2e_fail "bad count: no \"257 records expected\" message"
e2e_wait_for "The dump is incomplete; glytab.dmp was left as it was." 10
e2e_keys Space
leave "F - dump " "bad count"
untouched "bad count"

# A bad checksum: ESC at its message gives the dump up.
download --fault cksum=4
e2e_wait_for "Checksum doesn't match for dump record 4.  Computed 08A6; read 08A7." 20
e2e_keys Escape
leave "F - dump to File" cksum
untouched cksum

# An over-long line: cut at 255 characters, so its tail ends the dump and
# its checksum is wrong; ESC gives the dump up.
download --fault long=5
e2e_wait_for "Dump length incorrect: 49 records expected, 5 received." 20
e2e_keys Space
e2e_wait_for "Checksum doesn't match for dump record 5." 10
e2e_keys Escape
leave "F - dump to File" long
untouched long

# A short dump: the idle text that follows ends it.
download --fault cut=10
incomplete cut "49 records expected, 10 received." 10

# Echo: the echoed letter is taken for the reply's, so the header is
# stored without its first blank and its checksum fails; ESC gives up.
download --fault echo
e2e_wait_for "Checksum doesn't match for dump header record." 20
e2e_keys Escape
leave "F - dump to File" echo
untouched echo

# Silence: a wait that ESC leaves.
download --fault silent
e2e_wait_for "Waiting on meter"
idle_check silent
e2e_keys Escape
leave "F - dump to File" silent
untouched silent

# A speed mismatch and over-long idle lines: no meter is recognised (its
# lines never fit), so the dump menu comes back without a message.
for opt in "--speed 2400" "--fault longidle"; do
    # shellcheck disable=SC2086
    download $opt
    sleep 2
    e2e_wait_for "F - dump to File" 10
    idle_check "$opt"
    leave "F - dump to File" "$opt"
    untouched "$opt"
done

# The line hung up in the middle of the dump: the wait costs nothing, ESC
# ends it, the records read are kept, and the exit names the device.
download --fault drop=10
e2e_wait_for "Record  10 read." 20
idle_check drop
e2e_keys Escape
e2e_wait_for "Dump length incorrect: 49 records expected, 10 received." 10
e2e_keys Space
e2e_wait_for "The dump is incomplete; glytab.dmp was left as it was." 10
e2e_keys Space
e2e_wait_for "F - dump 10 records to File" 10
e2e_keys Escape
e2e_wait_for "D - Dump memory"
e2e_keys Escape
[ "$(e2e_status)" = 0 ] || e2e_fail "drop: exit status $(cat "$E2E_DIR/status")"
e2e_screen | grep -qE "^glytab: .*COM1" || e2e_fail "drop: the exit does not name the line"
untouched drop
e2e_pass
