#!/usr/bin/env bash
# The program on a real terminal (tmux): the main menu, ESC and Ctrl-C,
# the small-terminal warning, and the terminal left as it was found.
set -euo pipefail
build="$1"
glytab="$build/glytab"
sock="glytab-e2e-main-$$-0"
runs=0
dir="$(mktemp -d)"
t() { tmux -L "$sock" "$@"; }
cleanup() { t kill-server 2>/dev/null || true; rm -rf "$dir"; }
trap cleanup EXIT
fail() { echo "FAIL: $*"; t capture-pane -p -t s 2>/dev/null || true; exit 1; }

# Waits until the pane shows the text (at most 10 s).
wait_for() {
    for _ in $(seq 100); do
        t capture-pane -p -t s | grep -qF -- "$1" && return 0
        sleep 0.1
    done
    fail "the screen never showed: $1"
}

# Waits until row 1 is blank (at most 10 s).
wait_row1_empty() {
    for _ in $(seq 100); do
        [ -z "$(t capture-pane -p -t s | sed -n 1p | tr -d ' ')" ] && return 0
        sleep 0.1
    done
    fail "$1 is not blank"
}

# Runs the program in a fresh pane of the given size; its status lands in $dir/status.
start() {
    t kill-server 2>/dev/null || true
    # a fresh server each time: a new session never races the old one's exit
    runs=$((runs + 1))
    sock="glytab-e2e-main-$$-$runs"
    rm -f "$dir/status"
    t -f /dev/null new-session -d -s s -x "$1" -y "$2" \
        "cd '$dir'; echo BEFORE; '$glytab' ${3:-}; echo \$? > '$dir/status'; echo AFTER; sleep 30"
}
status() {
    for _ in $(seq 100); do [ -s "$dir/status" ] && { cat "$dir/status"; return; }; sleep 0.1; done
    fail "the program did not end"
}

# Every text at its row and column; ESC: status 0, the shell's screen back.
start 80 25
wait_for "Z - Zero the meter datalog"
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
t capture-pane -p -t s | sed 's/ *$//' > "$dir/shown"
diff "$dir/menu" "$dir/shown" || fail "the main menu differs"
# Keys without meaning, then M: once row 1 shows the new type, the keys
# before it have been read, and the rest of the menu must be unchanged.
row1() { t capture-pane -p -t s | sed -n 1p | sed 's/ *$//'; }
t send-keys -t s Up F1 F10 PageDown Home m
wait_for "One Touch 2"
[ "$(row1)" = " One Touch 2" ] || fail "row 1: $(row1)"
t capture-pane -p -t s | sed 's/ *$//' | sed -n '2,$p' > "$dir/shown"
sed -n '2,$p' "$dir/menu" | diff - "$dir/shown" || fail "an arrow or function key changed the menu"
t send-keys -t s M
wait_for " Profile"
t send-keys -t s m
wait_row1_empty "row 1 after the third M"
t send-keys -t s Escape
[ "$(status)" = 0 ] || fail "ESC gave status $(cat "$dir/status")"
wait_for AFTER
t capture-pane -p -t s | grep -qF BEFORE || fail "the terminal's own screen was not restored"
t capture-pane -p -t s | grep -qF "Meter Communications" && fail "menu left on the screen"
[ "$(t display -p -t s '#{alternate_on}#{cursor_flag}')" = "01" ] || fail "alternate screen or hidden cursor left"

# Ctrl-C at the main menu: status 1.
start 80 25
wait_for "X - eXit"
t send-keys -t s C-c
[ "$(status)" = 1 ] || fail "Ctrl-C gave status $(cat "$dir/status")"

# A terminal smaller than 80x25 cannot be put in C80 mode: the warning, ESC ends with 1.
start 70 20
wait_for "Warning: the display cannot be put in C80 mode."
t send-keys -t s Escape
[ "$(status)" = 1 ] || fail "ESC at the warning gave status $(cat "$dir/status")"

# ... any other key goes on to the menu; -w leaves the warning out.
start 70 20
wait_for "Warning: the display cannot be put in C80 mode."
t send-keys -t s a
wait_for "D - Dump memory"
[ "$(t capture-pane -p -t s | sed -n 4p | sed 's/ *$//')" = "                    Version 2.03, February 3, 2000" ] \
    || fail "version line not at column 21"
[ "$(t capture-pane -p -t s | sed -n 20p | sed 's/ *$//')" = "Press ESC to exit." ] || fail "prompt not on row 20"
t send-keys -t s x
[ "$(status)" = 0 ] || fail "x gave status $(cat "$dir/status")"

# A light blue background: the second warning, ESC ends with 1.
printf 'background=light blue\r\n' > "$dir/glytab.cf"
start 80 25
wait_for "Warning: for menus the display is in C80 mode."
t capture-pane -p -t s | sed 's/ *$//' | sed -n '11,16p' > "$dir/shown"
cat > "$dir/want" <<'WARN'
              Warning: for menus the display is in C80 mode.

              Since C80 is limited to 8 background colors, the
              background color "light blue" will be displayed as
              "blue" on menus; "light blue" will be used only on
              graph output.
WARN
diff "$dir/want" "$dir/shown" || fail "the background warning differs"
[ "$(t capture-pane -p -t s | sed -n 25p | sed 's/ *$//')" = "Press ESC to exit; any other key to continue." ] \
    || fail "warning prompt"
t send-keys -t s Escape
[ "$(status)" = 1 ] || fail "ESC at the background warning gave status $(cat "$dir/status")"

# At 2400 baud key M skips the Profile.
printf 'baudrate=2400\n' > "$dir/glytab.cf"
start 80 25
wait_for "X - eXit"
t send-keys -t s m
wait_for "One Touch 2"
t send-keys -t s m
wait_row1_empty "2400 baud: row 1 after the second M"
t send-keys -t s X
[ "$(status)" = 0 ] || fail "X gave status $(cat "$dir/status")"
rm -f "$dir/glytab.cf"

# Not on a terminal: a message, status 1, nothing on stdout.
out="$("$glytab" < /dev/null 2> "$dir/err" > "$dir/out"; echo $?)" || true
[ "$out" = 1 ] || fail "no terminal gave status $out"
grep -q "can't use the terminal" "$dir/err" || fail "no terminal message: $(cat "$dir/err")"
[ ! -s "$dir/out" ] || fail "stdout written without a terminal"
echo PASS
