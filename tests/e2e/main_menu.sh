#!/usr/bin/env bash
# The program on a real terminal (tmux): the main menu, ESC and Ctrl-C,
# the small-terminal warning, and the terminal left as it was found.
set -euo pipefail
source "$(dirname "$0")/lib/e2e.bash"
e2e_init "$1" main
dir="$E2E_DIR"
glytab="$E2E_GLYTAB"

# Waits until row 1 is blank (at most 10 s).
wait_row1_empty() {
    for _ in $(seq 100); do
        [ -z "$(e2e_row 1 | tr -d ' ')" ] && return 0
        sleep 0.1
    done
    e2e_fail "$1 is not blank"
}

# Runs the program in a fresh pane of the given size between the shell's
# BEFORE and AFTER; its status lands in $dir/status.
start() {
    e2e_new_server
    rm -f "$dir/status"
    e2e_tmux -f /dev/null new-session -d -s s -x "$1" -y "$2" \
        "cd '$dir'; echo BEFORE; '$glytab' ${3:-}; echo \$? > '$dir/status'; echo AFTER; sleep 30"
}

# Every text at its row and column; ESC: status 0, the shell's screen back.
start 80 25
e2e_wait_for "Z - Zero the meter datalog"
cat > "$dir/menu" <<'MENU'

               GLYTAB: LifeScan One Touch(R) II and Profile(TM)
                         Meter Communications Interface
                         Version 2.03, February 3, 2000




                 C - inspect/change Communications parameters
                 D - Dump memory
                 M - change Meter type
                 S - inspect/display meter Status
                 T - read/set date and Time
                 X - eXit
                 Z - Zero the meter datalog









Press ESC to exit.
MENU
e2e_screen | sed 's/ *$//' > "$dir/shown"
diff "$dir/menu" "$dir/shown" || e2e_fail "the main menu differs"
# Keys without meaning, then M: once row 1 shows the new type, the keys
# before it have been read, and the rest of the menu must be unchanged.
row1() { e2e_screen | sed -n 1p | sed 's/ *$//'; }
e2e_keys Up F1 F10 PageDown Home m
e2e_wait_for "One Touch 2"
[ "$(row1)" = " One Touch 2" ] || e2e_fail "row 1: $(row1)"
e2e_screen | sed 's/ *$//' | sed -n '2,$p' > "$dir/shown"
sed -n '2,$p' "$dir/menu" | diff - "$dir/shown" || e2e_fail "an arrow or function key changed the menu"
e2e_keys M
e2e_wait_for " Profile"
e2e_keys m
wait_row1_empty "row 1 after the third M"
e2e_keys Escape
[ "$(e2e_status)" = 0 ] || e2e_fail "ESC gave status $(cat "$dir/status")"
e2e_wait_for AFTER
e2e_screen | grep -qF BEFORE || e2e_fail "the terminal's own screen was not restored"
e2e_screen | grep -qF "Meter Communications" && e2e_fail "menu left on the screen"
[ "$(e2e_tmux display -p -t s '#{alternate_on}#{cursor_flag}')" = "01" ] || e2e_fail "alternate screen or hidden cursor left"

# Ctrl-C at the main menu: status 1.
start 80 25
e2e_wait_for "X - eXit"
e2e_keys C-c
[ "$(e2e_status)" = 1 ] || e2e_fail "Ctrl-C gave status $(cat "$dir/status")"

# A terminal smaller than 80x25 cannot be put in C80 mode: the warning, ESC ends with 1.
start 70 20
e2e_wait_for "Warning: the display cannot be put in C80 mode."
e2e_keys Escape
[ "$(e2e_status)" = 1 ] || e2e_fail "ESC at the warning gave status $(cat "$dir/status")"

# ... any other key goes on to the menu; -w leaves the warning out.
start 70 20
e2e_wait_for "Warning: the display cannot be put in C80 mode."
e2e_keys a
e2e_wait_for "D - Dump memory"
[ "$(e2e_screen | sed -n 4p | sed 's/ *$//')" = "                    Version 2.03, February 3, 2000" ] \
    || e2e_fail "version line not at column 21"
[ "$(e2e_screen | sed -n 20p | sed 's/ *$//')" = "Press ESC to exit." ] || e2e_fail "prompt not on row 20"
e2e_keys x
[ "$(e2e_status)" = 0 ] || e2e_fail "x gave status $(cat "$dir/status")"

# A light blue background: the second warning, ESC ends with 1.
printf 'background=light blue\r\n' > "$dir/glytab.cf"
start 80 25
e2e_wait_for "Warning: for menus the display is in C80 mode."
e2e_screen | sed 's/ *$//' | sed -n '11,16p' > "$dir/shown"
cat > "$dir/want" <<'WARN'
              Warning: for menus the display is in C80 mode.

              Since C80 is limited to 8 background colors, the
              background color "light blue" will be displayed as
              "blue" on menus; "light blue" will be used only on
              graph output.
WARN
diff "$dir/want" "$dir/shown" || e2e_fail "the background warning differs"
[ "$(e2e_screen | sed -n 25p | sed 's/ *$//')" = "Press ESC to exit; any other key to continue." ] \
    || e2e_fail "warning prompt"
e2e_keys Escape
[ "$(e2e_status)" = 1 ] || e2e_fail "ESC at the background warning gave status $(cat "$dir/status")"

# At 2400 baud key M skips the Profile.
printf 'baudrate=2400\n' > "$dir/glytab.cf"
start 80 25
e2e_wait_for "X - eXit"
e2e_keys m
e2e_wait_for "One Touch 2"
e2e_keys m
wait_row1_empty "2400 baud: row 1 after the second M"
e2e_keys X
[ "$(e2e_status)" = 0 ] || e2e_fail "X gave status $(cat "$dir/status")"
rm -f "$dir/glytab.cf"

# Not on a terminal: a message, status 1, nothing on stdout.
out="$("$glytab" < /dev/null 2> "$dir/err" > "$dir/out"; echo $?)" || true
[ "$out" = 1 ] || e2e_fail "no terminal gave status $out"
grep -q "can't use the terminal" "$dir/err" || e2e_fail "no terminal message: $(cat "$dir/err")"
[ ! -s "$dir/out" ] || e2e_fail "stdout written without a terminal"
e2e_pass
