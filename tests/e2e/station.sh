#!/usr/bin/env bash
# glytab-station end to end: simulated meters on ptys, a CUPS scheduler of
# the test's own with a raw queue to a printer's socket on 127.0.0.1, and
# the stand-in Nightscout site and FHIR server. A run downloads, says the
# meter is no one's, prints the report and uploads; the site that is down
# is left waiting, status says so, and the catch-up sends it once; two
# meters plugged in one after the other are downloaded in turn; a run
# killed mid-download or a meter unplugged archives and sends nothing,
# and the next run goes on; a run killed mid-upload is caught up; no site
# ever holds a reading twice.
set -euo pipefail
source "$(dirname "$0")/lib/e2e.bash"
e2e_init "$1" station
src="$(cd "$(dirname "$0")/../.." && pwd)"
station="$E2E_BUILD/glytab-station"
hist="$E2E_BUILD/glytab-history"
[ -x "$station" ] || e2e_fail "no glytab-station"
command -v /usr/sbin/cupsd >/dev/null || e2e_fail "no cupsd (tools/deps.sh --tests installs cups)"
unset GLYTAB_HISTORY NIGHTSCOUT_API_SECRET NIGHTSCOUT_TOKEN
export GLYTAB_UPLOAD_WAIT_MS=0
d="$E2E_ROOT"
pids=()
cleanup_station() {
    local p
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
    if [ -n "${full:-}" ]; then umount "$full" 2>/dev/null || true; fi
}
trap 'cleanup_station; e2e_cleanup' EXIT
fail() { for f in "$d"/*.err; do echo "== $f"; cat "$f"; done; e2e_fail "$*"; }

# until FILE holds TEXT (the simulator's and the programs' logs)
wait_has() {
    local _
    for _ in $(seq 1200); do
        grep -qF -- "$2" "$1" 2>/dev/null && return 0
        sleep 0.05
    done
    fail "$1 never showed: $2"
}

# The printer: each connection's bytes kept as job-N, and a line "job N
# SIZE" when it ends.
exec {prn}< <(python3 - "$d" <<'PY'
import socket, sys
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen(4)
print(s.getsockname()[1], flush=True)
n = 0
while True:
    c, _ = s.accept()
    n += 1
    data = b""
    while True:
        b = c.recv(65536)
        if not b:
            break
        data += b
    c.close()
    open("%s/job-%d" % (sys.argv[1], n), "wb").write(data)
    print("job %d %d" % (n, len(data)), flush=True)
PY
)
pids+=($!)
read -r -t 30 prnport <&$prn || fail "the printer did not start"

# The scheduler, on a socket of its own.
cups="$d/cups"
mkdir -p "$cups"/{spool,cache,state,tmp,log}
chmod 755 "$cups"
cat > "$cups/cupsd.conf" <<CONF
Listen $cups/cups.sock
Browsing No
BrowseLocalProtocols none
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
cat > "$cups/cups-files.conf" <<CONF
ServerRoot $cups
RequestRoot $cups/spool
CacheDir $cups/cache
StateDir $cups/state
TempDir $cups/tmp
AccessLog $cups/log/access_log
ErrorLog $cups/log/error_log
PageLog $cups/log/page_log
CONF
/usr/sbin/cupsd -f -c "$cups/cupsd.conf" -s "$cups/cups-files.conf" > "$d/cupsd.err" 2>&1 &
pids+=($!)
export CUPS_SERVER="$cups/cups.sock"
unset LPDEST PRINTER
for _ in $(seq 200); do lpstat -r >/dev/null 2>&1 && break; sleep 0.05; done
lpstat -r >/dev/null 2>&1 || fail "cupsd did not start"
lpadmin -p Station -E -v "socket://127.0.0.1:$prnport" -m raw 2> "$d/lpadmin.err" \
    || fail "lpadmin"

# The sites.
start_site() { # name script args... (environment before the script)
    local name=$1
    shift
    exec {fd}< <(env "$@")
    pids+=($!)
    local port
    read -r -t 30 port <&$fd || fail "$name did not start"
    eval "${name}=http://127.0.0.1:$port"
}
secret="station-e2e-$$-secret"
printf '%s\n' "$secret" > "$d/ns.secret"
token="station-e2e-$$-token"
printf '%s\n' "$token" > "$d/fhir.token"
chmod 600 "$d/ns.secret" "$d/fhir.token"
start_site ns NS_SECRET_SHA1="$(printf %s "$secret" | sha1sum | cut -d' ' -f1)" \
    python3 "$src/tests/e2e/lib/nsfake.py" "$src/tests/fixtures/nightscout/api1-swagger.json"
start_site fhir FHIR_TOKEN="$token" python3 "$src/tests/e2e/lib/fhirfake.py"
state() { # url expression over its state d
    python3 -c 'import json, sys, urllib.request
d = json.load(urllib.request.urlopen(sys.argv[1] + "/_state"))
print(eval(sys.argv[2]))' "$1" "$2"
}
site() { python3 -c 'import sys, urllib.request; urllib.request.urlopen(sys.argv[1])' "$1"; }

# The configuration, where the station looks without --config.
mkdir -p "$XDG_CONFIG_HOME/glytab"
cat > "$XDG_CONFIG_HOME/glytab/station.conf" <<CONF
# the test's station
report-days = 14
print = Station
nightscout = $ns
  secret-file = $d/ns.secret
  api = 1
fhir = $fhir
  token-file = $d/fhir.token
CONF

base="$(date +%s)"
# The meters: N glucose readings of the last days, at the meter's
# equivalent year (the clock holds 1984-2014 only), the clock set to it;
# each meter's at minutes of its own (a site keeps one entry per instant).
meter() { # name serial count [faults...]
    local name=$1 serial=$2 count=$3
    shift 3
    local clock
    clock="$(python3 - "$d/$name.txt" "$count" "$name" "$base" <<'PY'
import datetime, sys
now = datetime.datetime.now()
y = next(y for y in range(2014, 1983, -1)
         if datetime.date(y, 1, 1).weekday() == datetime.date(now.year, 1, 1).weekday()
         and (y % 4 == 0) == (now.year % 4 == 0))
eq = now.replace(year=y)
# the readings of every meter counted back from the test's start
first = datetime.datetime.fromtimestamp(int(sys.argv[4])).replace(year=y, second=0)
with open(sys.argv[1], "w") as f:
    for i in range(int(sys.argv[2])):
        t = first - datetime.timedelta(minutes=97 * (i + 1) + ord(sys.argv[3]) - 64)
        f.write("%s glucose %d\n" % (t.strftime("%Y-%m-%d %H:%M"), 70 + i % 150))
print(eq.strftime("%m/%d/%y %H:%M:%S"))
PY
)"
    rm -f "$d/$name"
    "$E2E_SIM" --pty-link "$d/$name" --log "$d/$name.log" --serial "$serial" \
        --readings "$d/$name.txt" --clock "$clock" "$@" > "$d/$name.out" 2> "$d/$name.sim.err" &
    pids+=($!)
    local _
    for _ in $(seq 200); do [ -L "$d/$name" ] && return 0; sleep 0.05; done
    fail "meter $name made no pty"
}

n=0
run_station() { # want args...: glytab-station, its lines in $d/stN.err
    local want=$1
    shift
    n=$((n + 1))
    local st=0
    "$station" "$@" > "$d/st$n.out" 2> "$d/st$n.err" || st=$?
    [ "$st" = "$want" ] || fail "glytab-station $*: status $st, not $want"
}
says() { grep -qF -- "$2" "$d/st$1.err" || fail "run $1 does not say: $2"; }

# 1. Meter A, the Nightscout site down: downloaded, no one's, printed, sent
# to the FHIR server, left waiting for the site.
meter A OTA0000001 30
site "$ns/_fail?from=1&count=100000"
run_station 1 run --port "$d/A"
says 1 "download from $d/A: meter OTA0000001, 30 records, 30 new, archived in"
says 1 "kept under unassigned"
says 1 "report of the last 14 days for meter OTA0000001 sent to the printer Station"
says 1 "upload to $fhir (meter OTA0000001): done"
says 1 "upload to $ns (meter OTA0000001): glytab-history ended with status 5; left waiting"
read -r -t 60 job <&$prn || fail "nothing came to the printer"
[ "$(head -c 5 "$d/job-1")" = "%PDF-" ] || fail "the printer got no PDF: $job"
[ "$(state "$fhir" 'd["held"]["Observation"]')" = 30 ] || fail "FHIR: $(state "$fhir" 'd')"
"$hist" status > "$d/status1.out" 2> "$d/status1.err" || fail "status"
grep -qxF "unassigned	$ns	nightscout	30" "$d/status1.out" || fail "status: $(cat "$d/status1.out")"
grep -qxF "unassigned	$fhir	fhir	0" "$d/status1.out" || fail "status: $(cat "$d/status1.out")"

# 2. The site back: the catch-up sends what waited, once.
site "$ns/_fail?from=0&count=0"
run_station 0 catch-up
says 2 "upload to $ns: done"
[ "$(state "$ns" '(len(d["entries"]), len(d["treatments"]), d["replaced"])')" = "(30, 30, 0)" ] \
    || fail "Nightscout after the catch-up: $(state "$ns" 'd["posted"], d["replaced"]')"
"$hist" status > "$d/status2.out" 2>&1 || fail "status 2"
! grep -qv '	0$' "$d/status2.out" || fail "still waiting: $(cat "$d/status2.out")"
requests="$(state "$ns" 'd["requests"]')"
run_station 0 catch-up
[ "$(state "$ns" 'd["requests"]')" = "$requests" ] || fail "a second catch-up sent again"

# 3. Two meters plugged in one after the other: the second run waits for
# the first's lock. Meter C is Cleo's: her report, her Patient.
meter B OTB0000002 150
meter C OTC0000003 20
"$hist" person add "Cleo Example" --born 2015-06-01 --id MRN-C > /dev/null || fail "person add"
"$hist" assign OTC0000003 "Cleo Example" > /dev/null 2>&1 || fail "assign"
"$station" run --port "$d/B" > "$d/stB.out" 2> "$d/stB.err" &
runB=$!
wait_has "$d/B.log" "cmd: DMP"
"$station" run --port "$d/C" > "$d/stC.out" 2> "$d/stC.err" &
runC=$!
wait_has "$d/stC.err" "another run is going on; this one waits for it"
grep -qF "cmd: DMP" "$d/C.log" && fail "meter C was downloaded while B was"
st=0; wait $runB || st=$?
[ "$st" = 0 ] || fail "run B: status $st"
st=0; wait $runC || st=$?
[ "$st" = 0 ] || fail "run C: status $st"
grep -qF "meter OTC0000003, 20 records, 20 new" "$d/stC.err" || fail "run C: $(cat "$d/stC.err")"
"$hist" downloads > "$d/downloads.out"
[ "$(cut -f2 "$d/downloads.out" | tr '\n' ' ')" = "OTA0000001 OTB0000002 OTC0000003 " ] \
    || fail "downloads: $(cat "$d/downloads.out")"
read -r -t 60 jobB <&$prn || fail "no report for B"
read -r -t 60 jobC <&$prn || fail "no report for C"
grep -qF "meter OTC0000003 is Cleo Example's" "$d/stC.err" || fail "run C: $(cat "$d/stC.err")"
grep -qF "report of the last 14 days for Cleo Example sent to the printer Station" "$d/stC.err" \
    || fail "run C's report: $(cat "$d/stC.err")"
# one of the two reports (the queue keeps no order between them) is Cleo's
cleo=0
for job in "$jobB" "$jobC"; do
    read -r _ jobn _ <<< "$job"
    text="$(pdftotext "$d/job-$jobn" - 2> /dev/null)"
    [[ "$text" == *"Patient: Cleo Example"* ]] && cleo=$((cleo + 1))
done
[ "$cleo" = 1 ] || fail "reports naming Cleo: $cleo of $jobB, $jobC"
[ "$(state "$fhir" 'd["patients"]')" = "['MRN-C', 'unknown']" ] \
    || fail "FHIR Patients: $(state "$fhir" 'd["patients"]')"

# 4. A run killed mid-download archives nothing and holds no lock; a
# meter unplugged mid-download neither; the next run downloads it.
meter D OTD0000004 150
setsid "$station" run --port "$d/D" > "$d/stD.out" 2> "$d/stD.err" &
runD=$!
wait_has "$d/D.log" "cmd: DMP"
kill -KILL -- -$runD
wait $runD 2>/dev/null || true
grep -q OTD0000004 <<< "$("$hist" meters)" && fail "the killed run archived meter D"
meter E OTE0000005 40 --fault unplug=10
run_station 6 run --port "$d/E"
says 4 "nothing of it was archived"
grep -q OTE0000005 <<< "$("$hist" meters)" && fail "the unplugged meter was archived"
wait_has "$d/D.log" "records sent"
run_station 0 run --port "$d/D"
grep -qF "another run" "$d/st5.err" && fail "the killed run's lock was still held"
says 5 "meter OTD0000004, 150 records, 150 new"
read -r -t 60 job <&$prn || fail "no report for D"

# 5. A run killed mid-upload (the site failing, the upload waiting to try
# again) has archived the download and marked nothing; a mark lost by a
# kill between the site's answer and the mark (taken out here) only makes
# the catch-up send those again, which the site keeps once.
meter F OTF0000006 20
site "$ns/_fail?from=1&count=100000"
before="$(state "$ns" 'd["requests"]')"
setsid env GLYTAB_UPLOAD_WAIT_MS=60000 "$station" run --port "$d/F" > "$d/stF.out" 2> "$d/stF.err" &
runF=$!
for _ in $(seq 1200); do
    [ "$(state "$ns" 'd["requests"]')" != "$before" ] && break
    sleep 0.05
done
[ "$(state "$ns" 'd["requests"]')" != "$before" ] || fail "run F never reached the site"
kill -KILL -- -$runF
wait $runF 2>/dev/null || true
grep -q OTF0000006 <<< "$("$hist" meters)" || fail "the download before the killed upload was lost"
python3 - "$XDG_DATA_HOME/glytab/history.sqlite" "$ns" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("DELETE FROM sent WHERE url = ? AND record_id IN (SELECT r.id FROM records r"
           " JOIN meters m ON m.id = r.meter_id WHERE m.serial = 'OTA0000001')", (sys.argv[2],))
db.commit()
PY
"$hist" status > "$d/status3.out" 2>&1 || fail "status 3"
grep -qxF "unassigned	$ns	nightscout	50" "$d/status3.out" || fail "status: $(cat "$d/status3.out")"
site "$ns/_fail?from=0&count=0"
run_station 0 catch-up
says 6 "upload to $ns: done"

# Every reading at each site once.
total=$((30 + 150 + 20 + 150 + 20))
[ "$(state "$ns" '(len(d["entries"]), len(d["treatments"]), d["replaced"])')" = \
    "($total, $total, 60)" ] \
    || fail "Nightscout: $(state "$ns" 'len(d["entries"]), len(d["treatments"]), d["replaced"]')"
[ "$(state "$fhir" 'd["held"]["Observation"]')" = "$total" ] || fail "FHIR: $(state "$fhir" 'd')"

# 6. Out of disk mid-way, in the download or in the uploads' marks
# (whichever the room left meets first): nothing is lost, the history
# passes its check, and with room again a run and the catch-up leave every
# reading at each site once.
if [ "$(id -u)" = 0 ]; then
    full="$d/full"
    mkdir "$full"
    mount -t tmpfs -o size=400k tmpfs "$full" || fail "mount tmpfs"
    meter H OTH0000008 5
    XDG_DATA_HOME="$full" run_station 0 run --port "$d/H"
    meter G OTG0000007 150
    free=$(df --output=avail -B1 "$full" | tail -1)
    head -c $((free - 64 * 1024)) /dev/zero > "$full/filler" || true
    n=$((n + 1))
    st=0
    XDG_DATA_HOME="$full" "$station" run --port "$d/G" > "$d/st$n.out" 2> "$d/st$n.err" || st=$?
    [ "$st" = 1 ] || [ "$st" = 3 ] || [ "$st" = 6 ] || fail "out of disk: status $st"
    echo "out of disk: the run ended with status $st"
    rm -f "$full/filler"
    XDG_DATA_HOME="$full" "$hist" check > /dev/null || fail "check after the full disk"
    if ! grep -q OTG0000007 <<< "$(XDG_DATA_HOME="$full" "$hist" meters)"; then
        says $n "nothing of it was archived"
        meter G OTG0000007 150
        XDG_DATA_HOME="$full" run_station 0 run --port "$d/G"
    fi
    XDG_DATA_HOME="$full" run_station 0 catch-up
    [ "$(XDG_DATA_HOME="$full" "$hist" meters | grep -c OTG0000007)" = 1 ] || fail "meter G twice"
    total=$((total + 5 + 150))
    [ "$(state "$ns" '(len(d["entries"]), len(d["treatments"]))')" = "($total, $total)" ] \
        || fail "Nightscout after the full disk: $(state "$ns" 'len(d["entries"])')"
    [ "$(state "$fhir" 'd["held"]["Observation"]')" = "$total" ] || fail "FHIR after the full disk"
    umount "$full" && full=""
else
    echo "skip: out of disk needs root to mount a tmpfs"
fi
e2e_pass
