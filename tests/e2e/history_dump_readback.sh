#!/usr/bin/env bash
# glytab-history dump read back by glytab's R on a real terminal (tmux):
# a download from the simulated meter written with F, imported into a
# history, dumped from it again and read with R of the dump menu, showing
# the same records; the same for both models.
set -euo pipefail
source "$(dirname "$0")/lib/e2e.bash"
e2e_init "$1" hdump
dir="$E2E_DIR"
hist="$E2E_BUILD/glytab-history"
[ -x "$hist" ] || e2e_fail "no glytab-history at $hist"
# the program's own archiving, where it is built, stays out of the way
E2E_ENV="GLYTAB_HISTORY=off"
start() {
    e2e_start
    e2e_wait_for "Z - Zero the meter datalog"
}

for model in onetouch profile; do
    rm -f "$dir/glytab.dmp" "$dir/back.dmp" "$dir/h.sqlite"*
    e2e_sim_stop
    e2e_sim_start --model "$model"
    start
    e2e_dump_to_file
    e2e_keys Enter
    e2e_wait_for "records to File" 30
    n="$(e2e_screen | sed -n 's/^ *F - dump \([0-9]*\) records to File$/\1/p')"
    [ -n "$n" ] || e2e_fail "$model: no record count on the dump menu"
    e2e_keys Escape
    e2e_wait_for "D - Dump memory"
    e2e_keys Escape
    [ "$(e2e_status)" = 0 ] || e2e_fail "$model: exit status of the download"
    [ -s "$dir/glytab.dmp" ] || e2e_fail "$model: no dump file"

    out="$("$hist" --db "$dir/h.sqlite" import "$dir/glytab.dmp" 2>&1)" \
        || e2e_fail "$model: import: $out"
    [ "$out" = "$dir/glytab.dmp: $n records, $n new" ] || e2e_fail "$model: import said: $out"
    hdr="$(grep -v -e '^TTL:' -e '^PROFILE:' "$dir/glytab.dmp" | head -1)"
    serial="$(printf '%s' "$hdr" | cut -d'"' -f2)"
    out="$(cd "$dir" && "$hist" --db h.sqlite dump --meter "$serial" -o back.dmp 2>&1)" \
        || e2e_fail "$model: dump: $out"
    [ "$out" = "back.dmp: $n records" ] || e2e_fail "$model: dump said: $out"
    # the download's own file again, its header's count and checksum included
    cmp <(grep -v '^TTL:' "$dir/glytab.dmp") "$dir/back.dmp" \
        || e2e_fail "$model: the dump differs: $(diff <(grep -v '^TTL:' "$dir/glytab.dmp") "$dir/back.dmp" | head)"

    # R reads it with no message, and the screen view shows the download's lines
    start
    e2e_keys d
    e2e_wait_for "R - Read from file"
    e2e_keys r
    e2e_wait_for "Name? glytab.dmp"
    e2e_keys C-u
    e2e_type "back.dmp"
    e2e_keys Enter
    e2e_wait_for "F - dump $n records to File"
    e2e_keys s
    e2e_wait_for "(1 of $((n + 1))) Press ESC or X to exit; Page Up/Down; Arrow Up/Down."
    lines="$(grep -v -e '^TTL:' -e '^PROFILE:' "$dir/glytab.dmp" | tr -d '"\r')"
    for row in 1 2 3 24; do
        want="$(printf '%s\n' "$lines" | sed -n "${row}p" | sed 's/ *$//')"
        [ "$(e2e_row "$row")" = "$want" ] || e2e_fail "$model: row $row: $(e2e_row "$row"), not $want"
    done
    e2e_keys PageDown
    e2e_wait_for "(25 of $((n + 1)))"
    want="$(printf '%s\n' "$lines" | sed -n '25p' | sed 's/ *$//')"
    [ "$(e2e_row 1)" = "$want" ] || e2e_fail "$model: row 1 of page 2: $(e2e_row 1), not $want"
    e2e_keys Escape
    e2e_wait_for "E - Erase $n records from dump buffer"
    e2e_keys Escape
    e2e_wait_for "D - Dump memory"
    e2e_keys Escape
    [ "$(e2e_status)" = 0 ] || e2e_fail "$model: exit status of the read"
done
e2e_pass
