#!/usr/bin/env bash
# Every verified download goes into the history, on a real terminal (tmux)
# against the simulated One Touch II on a pty: the first download archived
# with the meter's clock an hour slow, a second adding nothing new, a bad
# checksum and a short count archiving nothing, GLYTAB_HISTORY=off writing
# nothing, and a file that is not a history refused with the message
# screen, the dump menu going on as before and the line on stderr at the
# exit. HOME and XDG_DATA_HOME are the test's own.
set -euo pipefail
source "$(dirname "$0")/lib/e2e.bash"
e2e_init "$1" archive
dir="$E2E_DIR"
export HOME="$dir/home"
unset XDG_DATA_HOME
unset GLYTAB_HISTORY # the default place, under the test's HOME
mkdir -p "$HOME"
hist="$HOME/.local/share/glytab/history.sqlite"
q() { sqlite3 "$hist" "$1"; }

start() {
    e2e_start
    e2e_wait_for "Z - Zero the meter datalog"
}
# From the main menu: D, F, the default name; an existing file overwritten.
download() {
    e2e_dump_to_file
    e2e_keys Enter
    if [ -e "$dir/glytab.dmp" ]; then
        e2e_wait_for "glytab.dmp exists."
        e2e_keys Space
    fi
}
leave() {
    e2e_keys Escape
    e2e_wait_for "D - Dump memory"
    e2e_keys Escape
    [ "$(e2e_status)" = 0 ] || e2e_fail "exit status $(cat "$dir/status")"
}

# Run 1: the meter's clock an hour behind the PC's.
slow="$(date -d '-1 hour' '+%m/%d/%y %H:%M:%S')"
e2e_sim_start --model onetouch --clock "$slow"
start
download
e2e_wait_for "F - dump 49 records to File" 30
e2e_wait_log "cmd: DMF"
[ -f "$hist" ] || e2e_fail "no history at $hist"
[ "$(stat -c %a "$(dirname "$hist")")" = 700 ] || e2e_fail "folder mode $(stat -c %a "$(dirname "$hist")")"
[ "$(q 'select count(*) from downloads')" = 1 ] || e2e_fail "downloads: $(q 'select count(*) from downloads')"
[ "$(q 'select record_count || " " || new_count from downloads')" = "49 49" ] \
    || e2e_fail "counts: $(q 'select record_count, new_count from downloads')"
[ "$(q 'select sum(times) from records')" = 49 ] || e2e_fail "records: $(q 'select sum(times) from records')"
off="$(q 'select clock_offset from downloads')"
[ -n "$off" ] && [ "$off" -ge 3595 ] && [ "$off" -le 3605 ] || e2e_fail "clock offset: '$off'"
q 'select pc_time from downloads' | grep -qE '^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}[+-][0-9]{2}:[0-9]{2}$' \
    || e2e_fail "pc time: $(q 'select pc_time from downloads')"
[ "$(wc -l < "$dir/glytab.dmp")" = 50 ] || e2e_fail "the dump file has $(wc -l < "$dir/glytab.dmp") lines"

# The same meter again in the same run: nothing new.
e2e_keys e
e2e_wait_for "R - Read from file"
e2e_keys Escape
e2e_wait_for "D - Dump memory"
download
e2e_wait_for "F - dump 49 records to File" 30
[ "$(q 'select count(*) from downloads')" = 2 ] || e2e_fail "downloads after the second: $(q 'select count(*) from downloads')"
[ "$(q 'select new_count from downloads order by id desc limit 1')" = 0 ] \
    || e2e_fail "second download's new: $(q 'select new_count from downloads order by id desc limit 1')"
[ "$(q 'select sum(times) from records')" = 49 ] || e2e_fail "records after the second: $(q 'select sum(times) from records')"
leave
e2e_screen | grep -qF "could not be added" && e2e_fail "a failure line at the exit"

# Run 2: a bad checksum passed over, then a short count: nothing archived.
for fault in cksum=3 cut=2; do
    e2e_sim_stop
    e2e_sim_start --model onetouch --fault "$fault"
    : > "$dir/sim.log"
    start
    download
    if [ "$fault" = cksum=3 ]; then
        e2e_wait_for "Checksum doesn't match for dump record 3." 30
        e2e_keys Space
        e2e_wait_for "F - dump 49 records to File"
    else
        e2e_wait_for "Dump length incorrect: 49 records expected, 2 received." 30
        e2e_keys Space
        e2e_wait_for "The dump is incomplete; glytab.dmp was left as it was."
        e2e_keys Space
        e2e_wait_for "F - dump 2 records to File"
    fi
    grep -qF "cmd: DMF" "$dir/sim.log" && e2e_fail "$fault: the clock was read"
    [ "$(q 'select count(*) from downloads')" = 2 ] || e2e_fail "$fault: downloads $(q 'select count(*) from downloads')"
    leave
done

# Run 3: GLYTAB_HISTORY=off, another home: nothing written.
export HOME="$dir/home2"
mkdir -p "$HOME"
export GLYTAB_HISTORY=off
e2e_sim_stop
e2e_sim_start --model onetouch
: > "$dir/sim.log"
start
download
e2e_wait_for "F - dump 49 records to File" 30
leave
[ -z "$(ls -A "$HOME")" ] || e2e_fail "off wrote: $(find "$HOME")"
grep -qF "cmd: DMF" "$dir/sim.log" && e2e_fail "off: the clock was read"

# Run 4: a file that is not a history: the message, the menu as before,
# the file untouched and the line at the exit.
printf 'my notes, not a database\n' > "$dir/notes.txt"
cp "$dir/notes.txt" "$dir/notes.want"
export GLYTAB_HISTORY="$dir/notes.txt"
rm -f "$dir/glytab.dmp"
start
download
e2e_wait_for "The readings could not be added to the history." 30
e2e_row 14 | grep -qF "not a history database" || e2e_fail "row 14: $(e2e_row 14)"
[ "$(e2e_row 25)" = "Press any key to continue." ] || e2e_fail "row 25: $(e2e_row 25)"
e2e_keys Space
e2e_wait_for "F - dump 49 records to File"
[ "$(wc -l < "$dir/glytab.dmp")" = 50 ] || e2e_fail "no dump file after the refusal"
e2e_keys s
e2e_wait_for "(1 of 50) Press ESC or X to exit; Page Up/Down; Arrow Up/Down."
e2e_keys Escape
e2e_wait_for "E - Erase 49 records from dump buffer"
leave
cmp -s "$dir/notes.txt" "$dir/notes.want" || e2e_fail "the notes were changed"
ls "$dir" | grep -q '^notes.txt-' && e2e_fail "journal files beside the notes: $(ls "$dir")"
e2e_screen | grep -qF "glytab: The readings could not be added to the history.: " \
    || e2e_fail "no line at the exit"
e2e_pass
