#!/usr/bin/env bash
# A window smaller than 80x25 (70x20) never scrolls: the line editor's
# 79-character prompt line is cut before the last column and the rows above
# stay as they were; a window resized while the program runs gives the next
# screen its size, and the main menu is drawn again at once in it.
set -euo pipefail
source "$(dirname "$0")/lib/e2e.bash"
source "$(dirname "$0")/lib/term.bash"
e2e_init "$1" termsmall

prompt="ESC - exit; RETURN - accept; CTRL-U - erase; BKSP, DELETE, arrow keys - edit."
term_start 70 20
e2e_wait_for "Warning: the display cannot be put in C80 mode."
e2e_keys Space
e2e_wait_for "Z - Zero the meter datalog"
[ "$(e2e_row 20)" = "Press ESC to exit." ] || e2e_fail "prompt row: $(e2e_row 20)"
e2e_keys d
e2e_wait_for "R - Read from file"
[ "$(e2e_row 8)" = "         F - dump to File" ] || e2e_fail "row 8: $(e2e_row 8)"
before="$(e2e_screen | sed -n 1,18p)"
e2e_keys f
e2e_wait_for "Name? glytab.dmp"
[ "$(e2e_row 20)" = "${prompt:0:69}" ] || e2e_fail "prompt row: $(e2e_row 20)"
[ "$(e2e_screen | sed -n 1,18p)" = "$before" ] || e2e_fail "the rows above the editor moved"
[ "$(e2e_row 19)" = "    Name? glytab.dmp" ] || e2e_fail "row 19: $(e2e_row 19)"
e2e_keys Escape
e2e_wait_for "R - Read from file"

# Larger: the next screen is 80x25 (mode 3), its prompt on row 25.
e2e_tmux resize-window -t s -x 80 -y 25
e2e_wait_for "R - Read from file"
e2e_keys l l           # titles not read, then read again: the menu drawn twice
for _ in $(seq 100); do [ "$(e2e_row 25)" = "Press ESC to exit." ] && break; sleep 0.05; done
[ "$(e2e_row 25)" = "Press ESC to exit." ] || e2e_fail "after growing, row 25: $(e2e_row 25)"
[ "$(e2e_row 8)" = "         F - dump to File" ] || e2e_fail "after growing, row 8: $(e2e_row 8)"

# Smaller again: the next screen is 60x18.
e2e_tmux resize-window -t s -x 60 -y 18
e2e_keys l l
for _ in $(seq 100); do [ "$(e2e_row 18)" = "Press ESC to exit." ] && break; sleep 0.05; done
[ "$(e2e_row 18)" = "Press ESC to exit." ] || e2e_fail "after shrinking, row 18: $(e2e_row 18)"
e2e_keys Escape
e2e_wait_for "Z - Zero the meter datalog"

# Larger at the main menu: no key, the menu comes in 80x25 with its version
# line centred in 80 columns.
e2e_tmux resize-window -t s -x 80 -y 25
for _ in $(seq 100); do [ "$(e2e_row 25)" = "Press ESC to exit." ] && break; sleep 0.05; done
[ "$(e2e_row 25)" = "Press ESC to exit." ] || e2e_fail "grown at the main menu, row 25: $(e2e_row 25)"
[ "$(e2e_row 3)" = "                         Meter Communications Interface" ] \
    || e2e_fail "grown at the main menu, row 3: $(e2e_row 3)"
row4="$(e2e_row 4)"
[ "${row4%%Version *}" = "$(printf '%25s' '')" ] || e2e_fail "grown at the main menu, row 4: $row4"
e2e_keys Escape
[ "$(e2e_status)" = 0 ] || e2e_fail "exit status"
e2e_pass
