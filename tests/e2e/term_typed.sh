#!/usr/bin/env bash
# Typed accents in a UTF-8 and in the C locale (tmux sends UTF-8 either
# way), and from a terminal that sends Latin-1: "Frühstück 7°C" as the
# graph title is shown as well as the locale allows, stored as its code
# page 437 bytes in the raw dump file's TTL line, and no key after an
# accent is lost; a character code page 437 lacks (€, ¤) rings the bell
# and is left out.
set -euo pipefail
source "$(dirname "$0")/lib/e2e.bash"
source "$(dirname "$0")/lib/term.bash"
e2e_init "$1" termtyped

want=$'TTL:Fr\x81hst\x81ck 7\xf8C\r'
# Types the text in the run's encoding: UTF-8 as tmux sends it, or the
# Latin-1 bytes of a terminal that sends those.
typed() {
    if [ "$run" = latin1 ]; then
        e2e_tmux send-keys -t s -H $(printf '%s' "$1" | iconv -f UTF-8 -t LATIN1 | od -An -tx1)
    else
        e2e_type "$1"
    fi
}

for run in utf8 c latin1; do
    case $run in
    utf8) locale=C.UTF-8 nochar="€" ;;
    c) locale=C nochar="€" ;;
    latin1) locale=C nochar="¤" ;;
    esac
    e2e_sim_start --model onetouch
    term_start 80 25 "LC_ALL=$locale"
    e2e_wait_for "Z - Zero the meter datalog"
    e2e_keys d
    e2e_wait_for "R - Read from file"
    e2e_keys t
    e2e_wait_for "Title?"
    typed "Frühstück 7"
    if [ "$locale" = C ]; then shown="Title? Fr?hst?ck 7"; else shown="Title? Frühstück 7"; fi
    e2e_wait_for "$shown"
    sleep 0.2
    [ "$(term_bells)" = 0 ] || e2e_fail "$run: bells while typing letters of code page 437"
    typed "$nochar"
    term_wait_bells 1
    typed "°C"
    e2e_wait_for "${shown}$([ "$locale" = C ] && echo '?C' || echo '°C')"
    [ "$(term_bells)" = 1 ] || e2e_fail "$run: $(term_bells) bells"
    e2e_keys Enter
    e2e_wait_for "R - Read from file"
    e2e_keys f
    e2e_wait_for "Name? glytab.dmp"
    e2e_keys Enter
    e2e_wait_for "F - dump 49 records to File" 30
    got="$(head -1 "$E2E_DIR/glytab.dmp")"
    [ "$got" = "$want" ] || e2e_fail "$run: TTL line: $(printf '%s' "$got" | od -An -c)"
    e2e_keys Escape
    e2e_wait_for "Z - Zero the meter datalog"
    e2e_keys Escape
    [ "$(e2e_status)" = 0 ] || e2e_fail "$run: exit status"
    e2e_sim_stop
    rm -f "$E2E_DIR/glytab.dmp"
    echo "$run: ok"
done
e2e_pass
