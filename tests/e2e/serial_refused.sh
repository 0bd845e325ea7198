#!/usr/bin/env bash
# Every kind of device Linux refuses fails the open at the first meter
# operation: "COM1 is not available." on row 12, the device and the reason
# centred on row 14, "Press any key to exit.", status 1, and the same line
# on stderr once the terminal is back. A permission error is a real one:
# the program runs as an unprivileged user on a pty whose mode refuses it.
# The program's own terminal is refused too, and a device name's control
# bytes reach stderr shown, not done.
set -euo pipefail
source "$(dirname "$0")/lib/e2e.bash"
e2e_init "$1" refused

# The refusal screen of the program started by the last e2e_start (or the
# session given), then its end.
check_refusal() {
    local why="$1" shown pad
    # a line wider than the screen loses the start of the device's path
    shown="$why"
    [ "${#shown}" -gt 80 ] && shown="...${why:$(( ${#why} - 77 ))}"
    e2e_wait_for "Z - Zero the meter datalog"
    e2e_keys t
    e2e_wait_for "R - Read date and time"
    e2e_keys r
    e2e_wait_for "COM1 is not available."
    [ "$(e2e_row 12)" = "                        COM1 is not available." ] || e2e_fail "row 12: $(e2e_row 12)"
    pad="$(printf '%*s' $(( (80 - ${#shown}) / 2 )) '')"
    [ "$(e2e_row 14)" = "$pad$shown" ] || e2e_fail "row 14: '$(e2e_row 14)', not '$pad$shown'"
    [ "$(e2e_row 25)" = "Press any key to exit." ] || e2e_fail "prompt: $(e2e_row 25)"
    e2e_keys Space
    [ "$(e2e_status)" = 1 ] || e2e_fail "status $(cat "$E2E_DIR/status") for: $why"
    # joined: a line wider than the pane wraps
    e2e_tmux capture-pane -p -J -t s | grep -qxF "glytab: $why" || e2e_fail "no stderr line: glytab: $why"
    echo "refused: $why"
}

mkdir "$E2E_DIR/folder"
: > "$E2E_DIR/plain"
for c in "none|does not exist" "folder|is a folder, not a serial device" \
         "plain|not a serial device" "/dev/null|not a serial device" \
         "/dev/tty|this is the program's own terminal" \
         "/dev/stdin|this is the program's own terminal"; do
    dev="${c%%|*}"
    [ "${dev#/}" = "$dev" ] && dev="$E2E_DIR/$dev"
    E2E_ENV="GLYTAB_COM1=$dev"
    e2e_start
    check_refusal "$dev: ${c#*|}"
done
E2E_ENV=""

# a name holding ESC [2J: shown on stderr as \x1b, the screen not cleared
E2E_ENV="GLYTAB_COM1=\$'$E2E_DIR/\\e[2Jnone'"
e2e_start
e2e_wait_for "Z - Zero the meter datalog"
e2e_keys t
e2e_wait_for "R - Read date and time"
e2e_keys r
e2e_wait_for "COM1 is not available."
e2e_keys Space
[ "$(e2e_status)" = 1 ] || e2e_fail "status $(cat "$E2E_DIR/status") for the ESC name"
e2e_tmux capture-pane -p -J -t s | grep -qxF "glytab: $E2E_DIR/\x1b[2Jnone: does not exist" ||
    e2e_fail "no shown ESC on stderr: $(e2e_screen)"
echo "refused: $E2E_DIR/\x1b[2Jnone: does not exist"
E2E_ENV=""

# busy: a first instance (session "first") holds the meter's line, a
# second one (session "s") is refused
e2e_sim_start --quiet
e2e_tmux kill-server 2>/dev/null || true
E2E_SOCK="$E2E_SOCK_BASE-busy"
cat > "$E2E_DIR/run1" <<RUN
cd $(printf '%q' "$E2E_DIR")
GLYTAB_COM1=$(printf '%q' "$E2E_PTY") $(printf '%q' "$E2E_GLYTAB")
sleep 60
RUN
e2e_tmux -f /dev/null new-session -d -s first -x 80 -y 25 "bash $(printf '%q' "$E2E_DIR/run1")"
first_shows() {
    local _
    for _ in $(seq 200); do
        e2e_tmux capture-pane -p -t first | grep -qF -- "$1" && return 0
        sleep 0.05
    done
    e2e_fail "the first instance never showed: $1"
}
first_shows "Z - Zero the meter datalog"
e2e_tmux send-keys -t first t
first_shows "R - Read date and time"
e2e_tmux send-keys -t first r
first_shows "03/30/96"
cat > "$E2E_DIR/run2" <<RUN
cd $(printf '%q' "$E2E_DIR")
rm -f status
GLYTAB_COM1=$(printf '%q' "$E2E_PTY") $(printf '%q' "$E2E_GLYTAB")
echo \$? > status
sleep 60
RUN
e2e_tmux new-session -d -s s -x 80 -y 25 "bash $(printf '%q' "$E2E_DIR/run2")"
check_refusal "$E2E_PTY: in use by another program"
e2e_tmux capture-pane -p -t first | grep -qF "03/30/96" || e2e_fail "the first instance is gone"

# permission: the program runs as nobody on the pty, root's; its group
# named only where joining it would help
real="$(readlink -f "$E2E_PTY")"
chmod 0755 "$E2E_DIR"
for c in "0620|tty|only its owner may open it" "0660|root|only its owner may open it" \
         "0600|dialout|only its owner may open it" \
         "0660|dialout|add yourself to the group dialout and log in again"; do
    mode="${c%%|*}"; rest="${c#*|}"; group="${rest%%|*}"
    getent group "$group" >/dev/null || continue
    chgrp "$group" "$real"
    chmod "$mode" "$real"
    cat > "$E2E_DIR/run3" <<RUN
cd $(printf '%q' "$E2E_DIR")
rm -f status
GLYTAB_COM1=$(printf '%q' "$E2E_PTY") setpriv --reuid=65534 --regid=65534 --clear-groups $(printf '%q' "$E2E_GLYTAB")
echo \$? > status
sleep 60
RUN
    e2e_tmux kill-session -t s
    e2e_tmux new-session -d -s s -x 80 -y 25 "bash $(printf '%q' "$E2E_DIR/run3")"
    check_refusal "$E2E_PTY: permission denied; ${rest#*|}"
done
e2e_pass
