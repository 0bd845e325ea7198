#!/usr/bin/env bash
# The main menu on a table of terminal types: its colours (yellow on blue,
# the prompt line white on red) as each terminal can give them, read back
# from the pane with its attributes; after ESC nothing of them is left, the
# terminal's own screen is back or a cleared one with the shell's prompt on
# the last row, and the shell works. NO_COLOR set and not empty draws as on
# a monochrome terminal.
set -euo pipefail
source "$(dirname "$0")/lib/e2e.bash"
source "$(dirname "$0")/lib/term.bash"
e2e_init "$1" termtable

E=$'\e'
unset NO_COLOR # only where a row sets it
# TERM, kind of colour (16, 8, mono), whether it has an alternate screen,
# then the environment it runs with
table="
tmux-256color 16 alt
xterm-256color 16 alt
xterm 8 alt
screen 8 alt
linux 8 none
ansi 8 none
vt100 mono none
vt220 mono none
xterm-256color mono alt NO_COLOR=1
xterm-256color 16 alt NO_COLOR=
"
while read -r term kind alt envs; do
    [ -n "$term" ] || continue
    # shellcheck disable=SC2086 # the row's assignments, one word each
    term_start 80 25 "TERM=$term" LC_ALL=C.UTF-8 $envs
    term="$term${envs:+ $envs}"
    e2e_wait_for "Z - Zero the meter datalog"
    scr="$(term_screen_e)"
    prompt="$(sed -n 25p <<< "$scr")"
    menu="$(sed -n 1,24p <<< "$scr")"
    case $kind in
    16)
        # bright yellow on blue; bright white on red
        grep -qF "${E}[93m" <<< "$menu" && grep -qF "${E}[44m" <<< "$menu" \
            || e2e_fail "$term: menu colours: $(cat -v <<< "$menu" | sed -n 9p)"
        grep -qF "${E}[97m${E}[41mPress ESC to exit." <<< "$prompt" \
            || e2e_fail "$term: prompt colours: $(cat -v <<< "$prompt")"
        ;;
    8)
        # yellow and white made bright by bold, on blue and on red
        grep -qF "${E}[1m" <<< "$menu" && grep -qF "${E}[33m" <<< "$menu" \
            && grep -qF "${E}[44m" <<< "$menu" \
            || e2e_fail "$term: menu colours: $(cat -v <<< "$menu" | sed -n 9p)"
        grep -qF "${E}[37m${E}[41mPress ESC to exit." <<< "$prompt" \
            || e2e_fail "$term: prompt colours: $(cat -v <<< "$prompt")"
        if grep -qE "${E}\[(9[0-7]|22)m" <<< "$scr"; then
            e2e_fail "$term: bright colours or bold off on an 8-colour terminal"
        fi
        ;;
    mono)
        if grep -qE "${E}\[[34][0-9]m" <<< "$scr"; then e2e_fail "$term: colours shown"; fi
        grep -qF "${E}[7mPress ESC to exit." <<< "$prompt" \
            || e2e_fail "$term: prompt not reversed: $(cat -v <<< "$prompt")"
        [ "$(grep -o "${E}\[7m" <<< "$scr" | wc -l)" = 1 ] \
            || e2e_fail "$term: reverse video outside the prompt line"
        ;;
    esac
    [ "$(e2e_row 9)" = "                 C - inspect/change Communications parameters" ] \
        || e2e_fail "$term: row 9: $(e2e_row 9)"

    e2e_keys Escape
    [ "$(e2e_status)" = 0 ] || e2e_fail "$term: exit status"
    e2e_wait_for '$'
    after="$(term_screen_e)"
    if grep -q "$E" <<< "$after"; then
        e2e_fail "$term: attributes left after the exit: $(cat -v <<< "$after" | grep -m1 '\^\[')"
    fi
    if [ "$alt" = none ]; then
        # a cleared screen, the cursor at the bottom-left when the program left
        [ "$(e2e_screen | sed -n 1,24p | tr -d ' \n')" = "" ] \
            || e2e_fail "$term: the screen is not cleared"
        [ "$(e2e_row 25)" = '$' ] || e2e_fail "$term: the shell's prompt is not on the last row"
    else
        [ -z "$(e2e_screen | grep -F 'Zero the meter')" ] || e2e_fail "$term: the menu stayed"
    fi
    [ "$(e2e_tmux display -p -t s '#{cursor_flag}')" = 1 ] || e2e_fail "$term: cursor hidden"
    e2e_type 'echo ok $((6*7))'
    e2e_keys Enter
    e2e_wait_for "ok 42"
    echo "$term: ok"
done <<< "$table"
e2e_pass
