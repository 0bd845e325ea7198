#!/usr/bin/env bash
# glytab-meter against glytab-metersim on its pty, both models: each
# command's output and status, the raw dump against glytab's own F, the
# clock's years, status and set, zero's refusals, the failures (silent
# meter, refused device, bad checksum and count, a pulled cable, SIGTERM),
# and the example systemd unit's command line.
# Usage: bash meter_commands.sh BUILDDIR [PART]: the part's cases only, or
# without PART all of them. Each part is a test of its own:
# parts: onetouch profile faults
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib/e2e.bash"
part="${2:-all}"
e2e_init "$1" "metercmd-$part"
dir="$E2E_DIR"
meter="$E2E_BUILD/glytab-meter"
[ -x "$meter" ] || e2e_fail "no glytab-meter"
export HOME="$dir" XDG_DATA_HOME="$dir/xdg" GLYTAB_HISTORY="$dir/history.db"
cd "$dir"

# m ARGS...: glytab-meter on the simulator's pty; stdout to out, stderr to
# err, the status in $st.
m() {
    st=0
    "$meter" --port "$E2E_PTY" "$@" > "$dir/out" 2> "$dir/err" || st=$?
}
expect() { # STATUS WHAT
    [ "$st" = "$1" ] || e2e_fail "$2: status $st, not $1: $(cat "$dir/err")"
}

# The commands against one model: glytab's own F and glytab-meter's dump,
# status and set, the clock, and zero.
model_cases() {
    local model="$1"
    rm -f "$dir/history.db" "$dir/glytab.dmp" "$dir/sim.log"
    e2e_sim_start --model "$model"

    # glytab's own F, then the same download from glytab-meter
    e2e_start
    e2e_wait_for "Z - Zero the meter datalog"
    e2e_dump_to_file
    e2e_keys Enter
    e2e_wait_for "records to File" 30
    e2e_keys Escape
    e2e_wait_for "D - Dump memory"
    e2e_keys Escape
    [ "$(e2e_status)" = 0 ] || e2e_fail "$model: glytab's status"
    m dump --format raw
    expect 0 "$model dump"
    cmp -s "$dir/out" "$dir/glytab.dmp" || e2e_fail "$model: dump differs from glytab's F"
    [ ! -s "$dir/err" ] || e2e_fail "$model: stderr not empty: $(cat "$dir/err")"
    [ -s "$dir/history.db" ] || e2e_fail "$model: no history"

    m status
    expect 0 "$model status"
    grep -qx 'beeper=BEEP' "$dir/out" || e2e_fail "$model status: $(cat "$dir/out")"
    grep -qx 'date_format=M.D.Y.' "$dir/out" || e2e_fail "$model status date_format"
    m set beeper=nobeep time_format=24:00
    expect 0 "$model set"
    [ "$(cat "$dir/out")" = $'beeper=NOBEEP\ntime_format=24:00' ] || e2e_fail "$model set: $(cat "$dir/out")"
    e2e_wait_log 'note: item T set to "24:00 "'
    m status --json
    expect 0 "$model status --json"
    grep -qF '"beeper":"NOBEEP"' "$dir/out" || e2e_fail "$model status json: $(cat "$dir/out")"
    m set beeper=loud
    expect 2 "$model set beeper=loud"

    m clock
    expect 0 "$model clock"
    grep -qE '^1996-03-30T08:[0-9]{2}:[0-9]{2}$' "$dir/out" || e2e_fail "$model clock: $(cat "$dir/out")"
    year=$(date +%Y)
    m clock --set now
    if [ "$year" -gt 2014 ]; then
        expect 2 "$model clock --set now in $year"
        grep -qF '1984-2014' "$dir/err" || e2e_fail "the range is not named: $(cat "$dir/err")"
        grep -q '^cmd: DMT' "$dir/sim.log" && e2e_fail "a refused year reached the meter"
        m clock --set now --equivalent-year
        expect 0 "$model --equivalent-year"
        # the latest year of 1984-2014 with the same 1 January and leap day
        want=""
        for y in $(seq 2014 -1 1984); do
            if [ "$(date -d "$y-01-01" +%u)" = "$(date -d "$year-01-01" +%u)" ] &&
               [ "$(date -d "$y-03-01 -1 day" +%d)" = "$(date -d "$year-03-01 -1 day" +%d)" ]; then
                want=$y; break
            fi
        done
        grep -qF "setting $want" "$dir/err" || e2e_fail "no word of $want: $(cat "$dir/err")"
        grep -qE "^cmd: DMT[0-9]{2}/[0-9]{2}/${want: -2} " "$dir/sim.log" ||
            e2e_fail "no DMT with year ${want: -2}: $(grep DMT "$dir/sim.log")"
        m clock
        expect 0 "$model clock after --equivalent-year"
        set_day=$(cut -c1-10 "$dir/out")
        [ "$(date -d "$set_day" +%a)" = "$(date +%a)" ] || e2e_fail "weekday of $set_day"
    else
        expect 0 "$model clock --set now"
    fi

    # zero: refused without --yes, refused with readings not in the history,
    # done once they are, and with --force
    m zero
    expect 2 "$model zero without --yes"
    grep -q '^cmd: DMZ' "$dir/sim.log" && e2e_fail "zero without --yes reached the meter"
    rm -f "$dir/history.db"
    m zero --yes
    expect 2 "$model zero with readings not in the history"
    grep -qF 'not in the history' "$dir/err" || e2e_fail "zero: $(cat "$dir/err")"
    grep -q '^cmd: DMZ' "$dir/sim.log" && e2e_fail "zero zeroed readings not in the history"
    m dump -o "$dir/saved.dmp"
    expect 0 "$model dump before zero"
    m zero --yes
    expect 0 "$model zero"
    e2e_wait_log "note: datalog zeroed"
    e2e_sim_stop
    e2e_sim_start --model "$model"
    m zero --yes --force
    expect 0 "$model zero --force"
    e2e_wait_log "note: datalog zeroed"
    e2e_sim_stop
}

fault_cases() {
    # Failures. The file that was there stays byte for byte.
    printf 'old dump\r\n' > "$dir/keep.dmp"
    cp "$dir/keep.dmp" "$dir/keep.orig"
    for fault in cksum=3 count=2 unplug=10; do
        e2e_sim_start --model onetouch --fault "$fault"
        m --timeout 2 dump -o "$dir/keep.dmp"
        expect 1 "--fault $fault"
        cmp -s "$dir/keep.dmp" "$dir/keep.orig" || e2e_fail "--fault $fault changed the file"
        ls -a "$dir" | grep -q '^\.keep' && e2e_fail "--fault $fault left a temporary"
        e2e_sim_stop
    done
    grep -qF 'Dump length incorrect: 49 records expected, 10 received.' "$dir/err" ||
        e2e_fail "unplug: $(cat "$dir/err")"

    e2e_sim_start --model onetouch --fault silent
    t0=$(date +%s%N)
    m --timeout 2 clock
    t1=$(date +%s%N)
    expect 4 "silent meter"
    ms=$(( (t1 - t0) / 1000000 ))
    [ "$ms" -ge 2000 ] && [ "$ms" -lt 3000 ] || e2e_fail "silent meter ended after $ms ms"
    grep -qF 'no meter answered within 2 seconds' "$dir/err" || e2e_fail "silent: $(cat "$dir/err")"
    e2e_sim_stop

    st=0; "$meter" --port "$dir/none" status > "$dir/out" 2> "$dir/err" || st=$?
    expect 3 "a missing device"
    grep -qF "$dir/none: does not exist" "$dir/err" || e2e_fail "missing: $(cat "$dir/err")"
    [ ! -s "$dir/out" ] || e2e_fail "missing device: stdout"

    # SIGTERM mid-dump: the line put back as found, no file
    e2e_sim_start --model onetouch
    stty -F "$E2E_PTY" -a > "$dir/stty.before"
    "$meter" --port "$E2E_PTY" dump -o "$dir/term.dmp" > /dev/null 2> "$dir/err" &
    pid=$!
    e2e_wait_log "cmd: DMP"
    kill -TERM "$pid"
    st=0; wait "$pid" || st=$?
    [ "$st" != 0 ] || e2e_fail "SIGTERM: status 0"
    [ ! -e "$dir/term.dmp" ] || e2e_fail "SIGTERM left a file"
    ls -a "$dir" | grep -q '^\.term' && e2e_fail "SIGTERM left a temporary"
    stty -F "$E2E_PTY" -a > "$dir/stty.after"
    cmp -s "$dir/stty.before" "$dir/stty.after" || e2e_fail "the line's settings were not put back"

    # The example unit's command line, %I the pty, into the history.
    unit="$here/../../packaging/examples/glytab-dump@.service"
    exec_line=$(sed -n 's/^ExecStart=//p' "$unit")
    [ -n "$exec_line" ] || e2e_fail "no ExecStart in the unit"
    exec_line=${exec_line//\/dev\/%I/$E2E_PTY}
    exec_line=${exec_line/\/usr\/bin\/glytab-meter/$meter}
    rm -f "$dir/history.db"
    st=0; eval "$exec_line" > /dev/null 2> "$dir/err" || st=$?
    expect 0 "the unit's ExecStart ($exec_line)"
    [ -s "$dir/history.db" ] || e2e_fail "the unit's download is not in the history"
}

case "$part" in
    onetouch | profile) model_cases "$part" ;;
    faults) fault_cases ;;
    all) model_cases onetouch; model_cases profile; fault_cases ;;
    *) e2e_fail "no part $part: onetouch, profile or faults" ;;
esac
e2e_pass
