#!/usr/bin/env bash
# Every way out gives the terminal and the serial line back: the normal
# exits, a break (Ctrl-C, SIGTERM, SIGHUP), the terminal closed, and the
# signals that end the program at once (Ctrl-\, faults, abort, stray
# signals), which must still end it with their own status. Afterwards the
# pane shows the cursor, no alternate screen and no attributes, `stty -a`
# is as before, and the meter's pty has its termios, no exclusive mode
# and no lock.
set -euo pipefail
source "$(dirname "$0")/lib/e2e.bash"
e2e_init "$1" exits

# The meter's tty: its settings, its exclusive flag (TIOCGEXCL) and
# whether another flock can be taken.
line_state() {
    stty -a -F "$E2E_PTY"
    python3 - "$E2E_PTY" <<'PY'
import fcntl, os, struct, sys
fd = os.open(sys.argv[1], os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
excl = struct.unpack("i", fcntl.ioctl(fd, 0x80045440, b"\0" * 4))[0]
try:
    fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
    lock = "free"
except OSError:
    lock = "held"
print("exclusive", excl, "lock", lock)
PY
}

# Starts the program on COM1 = $1 with the pane's settings noted before
# and after it.
start_prog() {
    e2e_new_server
    rm -f "$E2E_DIR/status" "$E2E_DIR/pid" "$E2E_DIR/stty.after"
    cat > "$E2E_DIR/run" <<RUN
cd $(printf '%q' "$E2E_DIR")
stty -a > stty.before
GLYTAB_COM1=$(printf '%q' "$1") sh -c 'echo \$\$ > pid; exec "\$0"' $(printf '%q' "$E2E_GLYTAB")
echo \$? > status.tmp
stty -a > stty.after
mv status.tmp status
printf 'AFTER\n'
sleep 60
RUN
    e2e_tmux -f /dev/null new-session -d -s s -x 80 -y 25 "bash $(printf '%q' "$E2E_DIR/run")"
    e2e_wait_for "Z - Zero the meter datalog"
}

# The program with the meter's port open.
start() {
    start_prog "$E2E_PTY"
    # the first meter operation opens the port
    e2e_keys t
    e2e_wait_for "R - Read date and time"
    e2e_keys r
    e2e_wait_for "03/30/96"
    e2e_keys Space
    e2e_wait_for "R - Read date and time"
    [ "$(line_state)" != "$line_before" ] || e2e_fail "the port is not in use"
}

check_pane() {
    local what="$1"
    e2e_wait_for AFTER
    local flags
    flags="$(e2e_tmux display -p -t s '#{alternate_on} #{cursor_flag} #{keypad_cursor_flag}')"
    [ "$flags" = "0 1 0" ] || e2e_fail "$what: alternate screen, cursor, keypad: $flags"
    # the line printed after the program carries no attribute
    e2e_tmux capture-pane -e -p -t s | grep -x 'AFTER' > /dev/null ||
        e2e_fail "$what: attributes left: $(e2e_tmux capture-pane -e -p -t s | grep AFTER | od -c | head -3)"
    diff "$E2E_DIR/stty.before" "$E2E_DIR/stty.after" > /dev/null ||
        e2e_fail "$what: stty: $(diff "$E2E_DIR/stty.before" "$E2E_DIR/stty.after")"
}

check_line() {
    local now
    now="$(line_state)"
    [ "$now" = "$line_before" ] || e2e_fail "$1: the meter's line: $(diff <(echo "$line_before") <(echo "$now"))"
}

e2e_sim_start --quiet
line_before="$(line_state)"

# Keys: ESC, X and Ctrl-C from the meter menu, Ctrl-\ (SIGQUIT).
for way in "Escape Escape:0" "Escape x:0" "C-c:1" 'C-\:131'; do
    keys="${way%:*}" want="${way##*:}"
    start
    # shellcheck disable=SC2086
    e2e_keys $keys
    [ "$(e2e_status)" = "$want" ] || e2e_fail "keys $keys: status $(cat "$E2E_DIR/status"), not $want"
    check_pane "keys $keys"
    check_line "keys $keys"
    echo "keys $keys: status $want, terminal and line as before"
done

# Signals: a break request ends with status 1, the others with their own.
for sig in TERM:1 HUP:1 QUIT:131 SEGV:139 ABRT:134 BUS:135 FPE:136 ILL:132 PIPE:141 USR1:138 ALRM:142; do
    name="${sig%:*}" want="${sig#*:}"
    start
    kill -"$name" "$(cat "$E2E_DIR/pid")"
    [ "$(e2e_status)" = "$want" ] || e2e_fail "SIG$name: status $(cat "$E2E_DIR/status"), not $want"
    check_pane "SIG$name"
    check_line "SIG$name"
    echo "SIG$name: status $want, terminal and line as before"
done

# A fatal signal in the middle of a download to a file: the file's
# temporary goes with the program.
start
e2e_keys Escape
e2e_wait_for "D - Dump memory"
e2e_dump_to_file
e2e_keys Enter
e2e_wait_for "read." 20
ls -a "$E2E_DIR" | grep -q '^\.glytab\.dmp\.' || e2e_fail "no temporary while downloading"
kill -QUIT "$(cat "$E2E_DIR/pid")"
[ "$(e2e_status)" = 131 ] || e2e_fail "SIGQUIT mid-download: status $(cat "$E2E_DIR/status")"
check_pane "SIGQUIT mid-download"
check_line "SIGQUIT mid-download"
! ls -a "$E2E_DIR" | grep '^\.glytab' || e2e_fail "SIGQUIT mid-download: a temporary was left"
[ ! -e "$E2E_DIR/glytab.dmp" ] || e2e_fail "SIGQUIT mid-download: a dump file was made"
echo "SIGQUIT mid-download: status 131, no temporary left"

# A fatal error: a COM port that cannot be opened ends the program.
start_prog "$E2E_DIR/no-such-tty"
e2e_keys t
e2e_wait_for "R - Read date and time"
e2e_keys r
e2e_wait_for "COM1 is not available."
e2e_keys Space
[ "$(e2e_status)" = 1 ] || e2e_fail "fatal error: status $(cat "$E2E_DIR/status"), not 1"
check_pane "fatal error"
check_line "fatal error"
echo "fatal error: status 1, terminal and line as before"

# The terminal closed under the program: it ends and the line is free.
start
pid="$(cat "$E2E_DIR/pid")"
e2e_tmux kill-server
for _ in $(seq 200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
! kill -0 "$pid" 2>/dev/null || e2e_fail "the program outlived its terminal"
check_line "terminal closed"
echo "terminal closed: the program ended, line as before"
e2e_pass
