#!/usr/bin/env bash
# Typed accents in a UTF-8 and in the C locale (tmux sends UTF-8 either
# way): "Frühstück 7°C" as the graph title is shown as well as the locale
# allows, stored as its code page 437 bytes in the raw dump file's TTL line,
# and no key after an accent is lost; a character code page 437 lacks (€)
# rings the bell and is left out.
set -euo pipefail
source "$(dirname "$0")/lib/e2e.bash"
source "$(dirname "$0")/lib/term.bash"
e2e_init "$1" termtyped

want=$'TTL:Fr\x81hst\x81ck 7\xf8C\r'
for locale in C.UTF-8 C; do
    e2e_sim_start --model onetouch
    term_start 80 25 "LC_ALL=$locale"
    e2e_wait_for "Z - Zero the meter datalog"
    e2e_keys d
    e2e_wait_for "R - Read from file"
    e2e_keys t
    e2e_wait_for "Title?"
    e2e_type "Frühstück 7"
    if [ "$locale" = C ]; then shown="Title? Fr?hst?ck 7"; else shown="Title? Frühstück 7"; fi
    e2e_wait_for "$shown"
    sleep 0.2
    [ "$(term_bells)" = 0 ] || e2e_fail "$locale: bells while typing letters of code page 437"
    e2e_type "€"
    term_wait_bells 1
    e2e_type "°C"
    e2e_wait_for "${shown}$([ "$locale" = C ] && echo '?C' || echo '°C')"
    [ "$(term_bells)" = 1 ] || e2e_fail "$locale: $(term_bells) bells"
    e2e_keys Enter
    e2e_wait_for "R - Read from file"
    e2e_keys f
    e2e_wait_for "Name? glytab.dmp"
    e2e_keys Enter
    e2e_wait_for "F - dump 49 records to File" 30
    got="$(head -1 "$E2E_DIR/glytab.dmp")"
    [ "$got" = "$want" ] || e2e_fail "$locale: TTL line: $(printf '%s' "$got" | od -An -c)"
    e2e_keys Escape
    e2e_wait_for "Z - Zero the meter datalog"
    e2e_keys Escape
    [ "$(e2e_status)" = 0 ] || e2e_fail "$locale: exit status"
    e2e_sim_stop
    rm -f "$E2E_DIR/glytab.dmp"
    echo "$locale: ok"
done
e2e_pass
