#!/usr/bin/env bash
# The graph menu on a real terminal (tmux): read a raw dump file, write the
# character graph for a PCL4 printer with 11 lines a page, compare it byte
# for byte, ask for the screen graph, and leave.
set -euo pipefail
source "$(dirname "$0")/lib/e2e.bash"
e2e_init "$1" graph
fixtures="$(cd "$(dirname "$0")/../fixtures/graph" && pwd)"

cp "$fixtures/e2e.dmp" "$E2E_DIR/glytab.dmp"
printf 'lpp=11\r\nprinter=pcl4\r\n' > "$E2E_DIR/glytab.cf"
e2e_graph_menu
e2e_wait_for "T - change graph Title from:"
[ "$(e2e_row 16)" = '         "Readings of March"' ] || e2e_fail "title row: $(e2e_row 16)"

# An event filter put in use, then dropped by D with the title kept.
e2e_keys e
e2e_wait_for "N - define and use a New event filter"
e2e_keys n
e2e_wait_for "Event number?"
e2e_type "a"
e2e_keys Enter
e2e_wait_for "Title?"
e2e_keys C-u
e2e_type "Event a"
e2e_keys Enter
e2e_wait_for "> a. Event a"
e2e_keys x
e2e_wait_for "E - graph only 0xa (10) Events"
e2e_keys d
e2e_wait_for "E - define Event to graph"
[ "$(e2e_row 16)" = '         "Readings of March"' ] || e2e_fail "title after D: $(e2e_row 16)"

e2e_keys f
e2e_wait_for "Name? glytab.grf"
e2e_keys Enter
e2e_wait_for "X - eXit"
for _ in $(seq 50); do [ -s "$E2E_DIR/glytab.grf" ] && break; sleep 0.1; done
[ -n "${GLYTAB_WRITE_FIXTURES:-}" ] && cp "$E2E_DIR/glytab.grf" "$fixtures/e2e_pcl4_lpp11.grf"
cmp "$E2E_DIR/glytab.grf" "$fixtures/e2e_pcl4_lpp11.grf" \
    || e2e_fail "graph file differs: $(od -c "$E2E_DIR/glytab.grf" | head -20)"
ls "$E2E_DIR" | grep -v -e '^glytab\.' -e '^run$' -e '^pid$' -e '^status$' \
    && e2e_fail "files left over"

e2e_keys s
e2e_wait_for "The graph function requires high resolution VGA."
e2e_keys Space
e2e_wait_for "S - draw graph on Screen"
e2e_keys Escape
e2e_wait_for "E - Erase 6 records from dump buffer"
e2e_keys Escape
e2e_wait_for "Z - Zero the meter datalog"
e2e_keys Escape
[ "$(e2e_status)" = 0 ] || e2e_fail "exit status"
e2e_pass
