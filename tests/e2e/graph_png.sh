#!/usr/bin/env bash
# The screen graph as PNG pages on a real terminal (tmux): read a raw dump
# file, show the graph, compare its first page with the golden page (both
# decoded by netpbm), page on, ring the bell without a new page, leave with
# ESC to the graph menu, be told of a full disk, and end with Ctrl-C while
# the graph is shown.
set -euo pipefail
source "$(dirname "$0")/lib/e2e.bash"
e2e_init "$1" graphpng
fixtures="$(cd "$(dirname "$0")/../fixtures/graph" && pwd)"
pages="$E2E_DIR/pages"

wait_page() {
    local _
    for _ in $(seq 100); do
        [ -s "$pages/$1" ] && return 0
        sleep 0.05
    done
    e2e_fail "no $1 in the page folder: $(ls "$pages" 2>&1)"
}
page_count() { ls "$pages" | grep -c '^page-...\.png$' || true; }

cp "$fixtures/e2e.dmp" "$E2E_DIR/glytab.dmp"
E2E_ENV="GLYTAB_VGA_PNG=$(printf '%q' "$pages")"
e2e_graph_menu

e2e_keys s
wait_page page-001.png
pngtopnm "$pages/page-001.png" > "$E2E_DIR/got.ppm" || e2e_fail "page-001.png does not decode"
pngtopnm "$fixtures/screen_onetouch_1page_p1.png" > "$E2E_DIR/want.ppm"
cmp -s "$E2E_DIR/got.ppm" "$E2E_DIR/want.ppm" || e2e_fail "page-001.png differs from the golden page"

# Up on the first row only rings; Down draws the next page
e2e_keys Up
e2e_keys Down
wait_page page-002.png
sleep 0.3
[ "$(page_count)" = 2 ] || e2e_fail "pages: $(ls "$pages")"

e2e_keys Escape
e2e_wait_for "S - draw graph on Screen"

# A full disk: the page is not left half written, the user is told why
# and gets the graph menu back
ln -s /dev/full "$pages/.page-003.png.part"
e2e_keys s
e2e_wait_for "This display does not support that mode."
e2e_row 14 | grep -q "^ *cannot write page-003.png: No space left on device (in " ||
    e2e_fail "row 14 does not tell why: $(e2e_row 14)"
[ "$(page_count)" = 2 ] && [ ! -e "$pages/.page-003.png.part" ] || e2e_fail "pages: $(ls -a "$pages")"
e2e_keys Space
e2e_wait_for "S - draw graph on Screen"

e2e_keys s
wait_page page-003.png
e2e_keys C-c
[ "$(e2e_status)" = 1 ] || e2e_fail "exit status after Ctrl-C"
e2e_pass
