#!/usr/bin/env bash
# The picture modes on a real terminal (tmux, which shows no pictures
# itself): with none to be had, key S of the graph menu gives the two-line
# message with the reason below it and how to get a picture, and the menu
# comes back as it was; with a terminal picture forced (tmux swallows its
# bytes), leaving with ESC puts the terminal back exactly as it was: every
# cell, colour and the cursor.
set -euo pipefail
source "$(dirname "$0")/lib/e2e.bash"
e2e_init "$1" vgatmux
fixtures="$(cd "$(dirname "$0")/../fixtures/graph" && pwd)"
plain="DISPLAY= WAYLAND_DISPLAY= GLYTAB_VGA_PNG="

pane() {
    e2e_tmux capture-pane -p -e -t s
    e2e_tmux display -p -t s '#{cursor_x},#{cursor_y},#{cursor_flag}'
}
graph_menu() {
    e2e_graph_menu
    sleep 0.2
}
leave() {
    e2e_keys Escape
    e2e_wait_for "E - Erase 6 records from dump buffer"
    e2e_keys Escape
    e2e_wait_for "Z - Zero the meter datalog"
    e2e_keys Escape
    [ "$(e2e_status)" = 0 ] || e2e_fail "exit status"
}
cp "$fixtures/e2e.dmp" "$E2E_DIR/glytab.dmp"

# No presenter: the terminal is asked (tmux answers DA1 without sixel),
# there is no display server and GLYTAB_VGA is unset.
E2E_ENV="$plain GLYTAB_VGA="
graph_menu
before="$(pane)"
e2e_keys s
e2e_wait_for "The graph function requires high resolution VGA."
e2e_wait_for "This display does not support that mode."
why="the terminal shows no pictures; DISPLAY and WAYLAND_DISPLAY are not set"
[ "$(e2e_row 14)" = "    $why" ] || e2e_fail "row 14 does not tell why: $(e2e_row 14)"
hint="Set GLYTAB_VGA_PNG=DIR for PNG pages, or use a sixel or kitty graphics terminal"
[ "$(e2e_row 15)" = "$hint" ] || e2e_fail "row 15 does not tell how to get a picture: $(e2e_row 15)"
e2e_keys Space
e2e_wait_gone "The graph function requires high resolution VGA."
e2e_wait_for "S - draw graph on Screen"
sleep 0.2
[ "$(pane)" = "$before" ] || e2e_fail "the graph menu is not as it was"
e2e_keys s                               # asked once: the second answer is as quick
e2e_wait_for "This display does not support that mode."
e2e_keys Space
e2e_wait_for "S - draw graph on Screen"
leave

# A picture forced: the graph is "shown", paged, left with ESC.
for vga in sixel kitty; do
    E2E_ENV="$plain GLYTAB_VGA=$vga"
    graph_menu
    before="$(pane)"
    e2e_keys s
    e2e_wait_gone "S - draw graph on Screen"     # the screen is cleared for the picture
    [ -z "$(e2e_screen | tr -d ' \n')" ] || e2e_fail "$vga: text beside the picture"
    e2e_keys PageDown
    e2e_keys Up
    sleep 0.2
    e2e_keys Escape
    e2e_wait_for "S - draw graph on Screen"
    sleep 0.2
    [ "$(pane)" = "$before" ] || e2e_fail "$vga: the terminal is not as it was: $(diff <(echo "$before") <(pane))"
    leave
done
e2e_pass
