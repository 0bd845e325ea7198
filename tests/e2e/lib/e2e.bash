# Helpers for the end-to-end tests: build/glytab in a tmux pane of 80x25
# against glytab-metersim on a pty. Source it from a script run as
# `bash script.sh <builddir>`:
#
#   source "$(dirname "$0")/lib/e2e.bash"
#   e2e_init "$1" myname          # temp dir, tmux socket, cleanup trap
#   e2e_sim_start --model profile # simulator on $E2E_DIR/meter, log $E2E_DIR/sim.log
#   e2e_start                     # glytab in tmux with GLYTAB_COM1=$E2E_PTY
#   e2e_wait_for "Z - Zero the meter datalog"
#   e2e_keys t; e2e_wait_for "R - Read date and time"
#   e2e_wait_log "cmd: DMF"
#   e2e_keys Escape; [ "$(e2e_status)" = 0 ] || e2e_fail "status"
#   e2e_pass
#
# Functions (timeouts in seconds, default 10):
#   e2e_init BUILDDIR [NAME]   sets E2E_BUILD (absolute), E2E_GLYTAB, E2E_SIM,
#                              E2E_ROOT (a fresh temp dir, removed at exit) and in it
#                              E2E_DIR (the program's folder) and E2E_SOCK; traps
#                              EXIT, INT and TERM to e2e_cleanup. Gives the test a
#                              home of its own under E2E_ROOT (lib/home.bash: HOME,
#                              XDG folders, TMPDIR, GLYTAB_HISTORY=off; a script that
#                              wants a history sets or unsets it after the call) and
#                              unsets NO_COLOR.
#   e2e_tmux ARGS...           tmux on the test's own server socket (in E2E_ROOT).
#   e2e_new_server             ends the tmux server and moves to a fresh socket, so
#                              that a new session never races the old one's exit
#                              (e2e_start does it; scripts with their own run line too).
#   e2e_sim_start [OPTS...]    starts glytab-metersim (its options, see
#                              apps/metersim/README.md) with --pty-link $E2E_DIR/meter
#                              --log $E2E_DIR/sim.log and --clock '03/30/96 08:30:00'
#                              unless OPTS give --clock; sets E2E_PTY (the link) and
#                              E2E_SIMPID. Fails the test if no pty appears.
#   e2e_sim_stop               SIGTERM to the simulator, waits for it.
#   e2e_start [ARGS...]        (re)starts the tmux session "s" (80x25) running
#                              glytab ARGS in $E2E_DIR, GLYTAB_COM1=$E2E_PTY when a
#                              simulator runs; its pid goes to $E2E_DIR/pid, its exit
#                              status to $E2E_DIR/status. Extra environment: set
#                              E2E_ENV="NAME=value ..." before the call.
#   e2e_keys KEYS...           tmux send-keys (names like Enter, Escape, C-c).
#   e2e_type TEXT              sends TEXT literally.
#   e2e_screen                 the pane's text.
#   e2e_row N                  row N (1-based) without trailing blanks.
#   e2e_wait_for TEXT [T]      until the pane shows TEXT (fixed string).
#   e2e_wait_gone TEXT [T]     until the pane no longer shows TEXT.
#   e2e_wait_log TEXT [T]      until the simulator's log holds TEXT.
#   e2e_status [T]             waits for the program's end, prints its status.
#   e2e_dump_to_file           from the main menu, D opens the dump menu and F asks
#                              for the dump file's name (waits for its prompt,
#                              "Name? glytab.dmp").
#   e2e_graph_menu [ARGS...]   e2e_start ARGS, then the dump menu reads the file
#                              glytab.dmp (the default name, in $E2E_DIR) and
#                              key G opens the graph menu.
#   e2e_fail MESSAGE           prints FAIL, the pane and the log; exits 1.
#   e2e_pass                   prints PASS; exits 0.
#   e2e_cleanup                kills the tmux server and the simulator, removes
#                              E2E_ROOT (run by the trap on every way out).

source "$(dirname "${BASH_SOURCE[0]}")/home.bash"

e2e_init() {
    E2E_BUILD="$(cd "$1" && pwd)"
    E2E_GLYTAB="$E2E_BUILD/glytab"
    E2E_SIM="$E2E_BUILD/glytab-metersim"
    # the folders and sockets of this run alone, so that tests run side by side
    E2E_ROOT="$(mktemp -d "${TMPDIR:-/tmp}/glytab-e2e-${2:-test}.XXXXXX")"
    chmod 0755 "$E2E_ROOT" # a script may run the program as another user in E2E_DIR
    E2E_DIR="$E2E_ROOT/w"
    mkdir -m 0700 "$E2E_DIR"
    E2E_SOCK_BASE="$E2E_ROOT/tmux"
    E2E_RUNS=0
    E2E_SOCK="$E2E_SOCK_BASE-0"
    E2E_PTY=""
    E2E_SIMPID=""
    trap e2e_cleanup EXIT
    trap 'exit 1' INT TERM
    own_home "$E2E_ROOT"
    unset NO_COLOR
}

e2e_tmux() { tmux -S "$E2E_SOCK" "$@"; }

e2e_cleanup() {
    e2e_tmux kill-server 2>/dev/null || true
    e2e_sim_stop
    [ -n "${E2E_ROOT:-}" ] && rm -rf "$E2E_ROOT"
    return 0
}

e2e_fail() {
    echo "FAIL: $*"
    echo "--- screen"
    e2e_tmux capture-pane -p -t s 2>/dev/null || true
    if [ -s "$E2E_DIR/sim.log" ]; then
        echo "--- simulator log (last 30 lines)"
        tail -n 30 "$E2E_DIR/sim.log"
    fi
    exit 1
}

e2e_pass() {
    echo PASS
    exit 0
}

e2e_sim_start() {
    local clock=(--clock '03/30/96 08:30:00') a
    for a in "$@"; do [ "$a" = --clock ] && clock=(); done
    [ -x "$E2E_SIM" ] || e2e_fail "no simulator at $E2E_SIM"
    rm -f "$E2E_DIR/meter"
    "$E2E_SIM" --pty-link "$E2E_DIR/meter" --log "$E2E_DIR/sim.log" "${clock[@]}" "$@" \
        > "$E2E_DIR/sim.out" 2> "$E2E_DIR/sim.err" &
    E2E_SIMPID=$!
    local _
    for _ in $(seq 100); do
        if [ -L "$E2E_DIR/meter" ]; then
            E2E_PTY="$E2E_DIR/meter"
            return 0
        fi
        kill -0 "$E2E_SIMPID" 2>/dev/null || break
        sleep 0.05
    done
    cat "$E2E_DIR/sim.err" 2>/dev/null
    E2E_SIMPID=""
    e2e_fail "the simulator made no pty"
}

e2e_sim_stop() {
    if [ -n "${E2E_SIMPID:-}" ]; then
        kill -TERM "$E2E_SIMPID" 2>/dev/null || true
        wait "$E2E_SIMPID" 2>/dev/null || true
    fi
    E2E_SIMPID=""
    E2E_PTY=""
}

e2e_new_server() {
    e2e_tmux kill-server 2>/dev/null || true
    E2E_RUNS=$((E2E_RUNS + 1))
    E2E_SOCK="$E2E_SOCK_BASE-$E2E_RUNS"
}

e2e_start() {
    e2e_new_server
    rm -f "$E2E_DIR/status" "$E2E_DIR/pid"
    local args="" a
    for a in "$@"; do args="$args $(printf '%q' "$a")"; done
    local com=""
    [ -n "$E2E_PTY" ] && com="GLYTAB_COM1=$(printf '%q' "$E2E_PTY")"
    # the history as the script has it, whatever the tmux server kept
    local hist="unset GLYTAB_HISTORY"
    [ -n "${GLYTAB_HISTORY+set}" ] && hist="export GLYTAB_HISTORY=$(printf '%q' "$GLYTAB_HISTORY")"
    cat > "$E2E_DIR/run" <<RUN
cd $(printf '%q' "$E2E_DIR")
unset NO_COLOR
$hist
$com ${E2E_ENV:-} sh -c 'echo \$\$ > pid; exec "\$0" "\$@"' $(printf '%q' "$E2E_GLYTAB") $args
echo \$? > status
sleep 60
RUN
    e2e_tmux -f /dev/null new-session -d -s s -x 80 -y 25 "bash $(printf '%q' "$E2E_DIR/run")"
}

e2e_keys() { e2e_tmux send-keys -t s "$@"; }
e2e_type() { e2e_tmux send-keys -t s -l -- "$1"; }
e2e_screen() { e2e_tmux capture-pane -p -t s; }
e2e_row() { e2e_screen | sed -n "$1p" | sed 's/ *$//'; }

e2e_wait_for() {
    local n=$(( ${2:-10} * 20 )) _
    for _ in $(seq "$n"); do
        e2e_screen 2>/dev/null | grep -qF -- "$1" && return 0
        sleep 0.05
    done
    e2e_fail "the screen never showed: $1"
}

e2e_wait_gone() {
    local n=$(( ${2:-10} * 20 )) _
    for _ in $(seq "$n"); do
        e2e_screen 2>/dev/null | grep -qF -- "$1" || return 0
        sleep 0.05
    done
    e2e_fail "the screen kept showing: $1"
}

e2e_wait_log() {
    local n=$(( ${2:-10} * 20 )) _
    for _ in $(seq "$n"); do
        grep -qF -- "$1" "$E2E_DIR/sim.log" 2>/dev/null && return 0
        sleep 0.05
    done
    e2e_fail "the simulator's log never showed: $1"
}

e2e_status() {
    local n=$(( ${1:-10} * 20 )) _
    for _ in $(seq "$n"); do
        [ -s "$E2E_DIR/status" ] && { cat "$E2E_DIR/status"; return 0; }
        sleep 0.05
    done
    e2e_fail "the program did not end"
}

e2e_dump_to_file() {
    e2e_keys d
    e2e_wait_for "R - Read from file"
    e2e_keys f
    e2e_wait_for "Name? glytab.dmp"
}

e2e_graph_menu() {
    e2e_start "$@"
    e2e_wait_for "Z - Zero the meter datalog"
    e2e_keys d
    e2e_wait_for "R - Read from file"
    e2e_keys r
    e2e_wait_for "Name? glytab.dmp"
    e2e_keys Enter
    e2e_wait_for "G - Graph"
    e2e_keys g
    e2e_wait_for "S - draw graph on Screen"
}
