#!/usr/bin/env bash
# The meter status screens on a real terminal (tmux) against the simulated
# Profile on a pty: inspect all its options, change its language, zero.
set -euo pipefail
source "$(dirname "$0")/lib/e2e.bash"
e2e_init "$1" meter2

# The program at its main menu.
start() {
    e2e_start "$@"
    e2e_wait_for "Z - Zero the meter datalog"
}

e2e_sim_start --model profile --serial PRF1234567 --lang 7 --date dmy --time 24
start -m profile

# Inspect: all options at once, then the serial number.
e2e_keys s
e2e_wait_for "I - Inspect meter status"
e2e_keys i
e2e_wait_for "A - All Profile option settings"
[ "$(e2e_row 1)" = " Profile" ] || e2e_fail "meter type row: $(e2e_row 1)"
e2e_keys a
e2e_wait_log "cmd: DMS?"
e2e_wait_for "Language: German"
cat > "$E2E_DIR/want" <<'ROWS'
              A - All Profile option settings
              B - Beeper status: BEEP
              C - strip lot Calibration code: 10
              D - Date format:  D.M.Y.
              E - event averages: NOAVGS
              I - Profile Insulin prompt: NOINSL
              K - Profile new-data-marKer:
              L - message and prompt Language: German
                  Profile language translation: English
              M - communications Mode: RS-232
              P - mmol/L Punctuation: DEC PT
              R - baud Rate: 9600
              S - Serial number:
              T - Time display format: 24:00
              U - glucose Units: MG/DL
              V - Profile software version and date:
              X - eXit
ROWS
e2e_screen | sed 's/ *$//' | sed -n '4,20p' > "$E2E_DIR/shown"
diff "$E2E_DIR/want" "$E2E_DIR/shown" || e2e_fail "the inspect screen differs"
e2e_keys s
e2e_wait_log "cmd: DM@"
e2e_wait_for "S - Serial number: PRF1234567"
e2e_keys x
e2e_wait_for "C - Change meter status"

# Change the language to Swedish: the meter reports its new text.
e2e_keys c
e2e_wait_for "Change meter status"
e2e_keys l
e2e_wait_for "J - British"
e2e_keys 6
e2e_wait_log "cmd: DMSL6"
e2e_wait_for "Language: Swedish"
e2e_screen | grep -qF "S - Serial number" && e2e_fail "serial line on the change screen"
[ "$(e2e_row 4)" = "              B - Beeper status:" ] || e2e_fail "beeper not emptied: $(e2e_row 4)"
e2e_keys x
e2e_wait_for "C - Change meter status"
e2e_keys x
e2e_wait_for "Z - Zero the meter datalog"

# Zero: only the upper-case Y.
e2e_keys z
e2e_wait_for "Please press Y (upper case) to confirm."
e2e_keys Escape
e2e_wait_for "Z - Zero the meter datalog"
e2e_keys z
e2e_wait_for "Please press Y (upper case) to confirm."
e2e_keys Y
e2e_wait_log "datalog zeroed"
e2e_wait_for "Z - Zero the meter datalog"
[ "$(grep -c "cmd: DMZ" "$E2E_DIR/sim.log")" = 1 ] || e2e_fail "DMZ not sent exactly once"
e2e_keys Escape
[ "$(e2e_status)" = 0 ] || e2e_fail "ESC gave status $(cat "$E2E_DIR/status")"
e2e_pass
