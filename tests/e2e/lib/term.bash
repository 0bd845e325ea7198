# Terminal tests' addition to e2e.bash: the program in a pane of any size
# with its own environment (TERM, locale), an interactive shell after it,
# and the pane's bells counted. Source after e2e.bash.
#
#   term_start W H [NAME=value ...]   glytab in a fresh W x H pane with that
#                                      environment (GLYTAB_COM1 when a simulator
#                                      runs); its status goes to $E2E_DIR/status,
#                                      then bash runs there with the prompt "$ ".
#   term_bells                         bells the pane has rung so far.
#   term_wait_bells N [T]              until at least N bells were rung.
#   term_screen_e                      the pane with its attributes (capture-pane -e).

term_start() {
    local w=$1 h=$2
    shift 2
    e2e_new_server
    rm -f "$E2E_DIR/status" "$E2E_DIR/bells"
    : > "$E2E_DIR/bells"
    local envs="" a
    for a in "$@"; do envs="$envs $(printf '%q' "$a")"; done
    [ -n "$E2E_PTY" ] && envs="$envs GLYTAB_COM1=$(printf '%q' "$E2E_PTY")"
    cat > "$E2E_DIR/run" <<RUN
cd $(printf '%q' "$E2E_DIR")
env $envs $(printf '%q' "$E2E_GLYTAB")
echo \$? > status
PS1='\$ ' exec bash --norc --noprofile -i
RUN
    e2e_tmux -f /dev/null new-session -d -s s -x "$w" -y "$h" "bash $(printf '%q' "$E2E_DIR/run")"
    e2e_tmux set-option -g bell-action any
    e2e_tmux set-hook -g alert-bell "run-shell 'echo >> $(printf '%q' "$E2E_DIR/bells")'"
}

term_bells() { wc -l < "$E2E_DIR/bells" | tr -d ' '; }

term_wait_bells() {
    local n=$(( ${2:-5} * 20 )) _
    for _ in $(seq "$n"); do
        [ "$(term_bells)" -ge "$1" ] && return 0
        sleep 0.05
    done
    e2e_fail "fewer than $1 bells: $(term_bells)"
}

term_screen_e() { e2e_tmux capture-pane -e -p -t s; }
