#!/usr/bin/env bash
# glytab-history upload --fhir against a stand-in FHIR server on 127.0.0.1
# (lib/fhirfake.py, which honours conditional create and takes only
# transaction Bundles): batches of 500 Observations with a bearer token from
# a file; a wrong token marks nothing; a 500 on every try of the second
# batch leaves the first marked and the next run sends the rest; a second
# run sends nothing; --resend creates nothing twice; the token is in no
# output, no file and (under strace) no write but to the server's socket.
set -uo pipefail
build="$(cd "$1" && pwd)"
src="$(cd "$(dirname "$0")/../.." && pwd)"
hist="$build/glytab-history"
dir="$(mktemp -d)"
srv=""
trap '[ -n "$srv" ] && kill $srv 2>/dev/null; if [ -n "${KEEP:-}" ]; then echo "kept $dir"; else rm -rf "$dir"; fi' EXIT
source "$src/tests/e2e/lib/home.bash"
own_home "$dir/own"
fail() { echo "FAIL: $*"; exit 1; }
[ -x "$hist" ] || fail "no glytab-history at $hist"

export TZ=UTC GLYTAB_UPLOAD_WAIT_MS=0
unset NIGHTSCOUT_API_SECRET NIGHTSCOUT_TOKEN
token="fhir-e2e-$$-Bearer9"
db="$dir/h.sqlite"

# Two One Touch II dumps of 250 readings a minute apart and a third of 100
# (600 Observations), and the Profile's fixture (4 glucose readings and 5
# insulin and carbohydrate records).
python3 - "$dir" <<'PY'
import sys
def line(text, first):
    return "%s %04X\r\n" % (text, (ord("P") if first else ord("p")) + sum(text.encode()))
for day, n in ((1, 250), (2, 250), (3, 100)):
    with open("%s/ot%d.dmp" % (sys.argv[1], day), "w", newline="") as f:
        f.write(line(' %3d,"OT00000042","ENGL.  "," M.D.Y.  ","24:00 ","MG/DL ","000","0000"' % n, True))
        for i in reversed(range(n)):
            f.write(line('"SUN","03/%02d/26","%02d:%02d:00   ","  %3d ", 00'
                         % (day, i // 60, i % 60, 60 + i), False))
PY
out="$("$hist" --db "$db" import "$dir"/ot1.dmp "$dir"/ot2.dmp "$dir"/ot3.dmp \
    "$src/tests/fixtures/export/one_minute.dmp" 2>&1)" || fail "import: $out"

exec {fd}< <(env FHIR_TOKEN="$token" python3 "$src/tests/e2e/lib/fhirfake.py")
srv=$!
read -r -t 30 port <&$fd || fail "the server did not start"
url="http://127.0.0.1:$port"
state() {
    python3 -c 'import json, sys, urllib.request
d = json.load(urllib.request.urlopen(sys.argv[1] + "/_state"))
print(eval(sys.argv[2]))' "$url" "$1"
}
marked() {
    python3 -c 'import sqlite3, sys
print(sqlite3.connect(sys.argv[1]).execute("SELECT count(*) FROM sent WHERE kind = ?1", ("fhir",)).fetchone()[0])' "$db"
}
n=0
run() {
    local want="$1"
    shift
    n=$((n + 1))
    "$hist" --db "$db" upload "$@" >"$dir/out$n" 2>"$dir/err$n"
    local got=$?
    [ "$got" = "$want" ] || fail "upload $*: status $got, not $want: $(cat "$dir/err$n")"
}

# the stand-in itself: a batch Bundle is not taken
python3 - "$url" <<'PY' || fail "the stand-in took a batch Bundle"
import json, sys, urllib.error, urllib.request
req = urllib.request.Request(sys.argv[1] + "/", data=json.dumps(
    {"resourceType": "Bundle", "type": "batch", "entry": []}).encode(), method="POST")
try:
    urllib.request.urlopen(req)
    sys.exit(1)
except urllib.error.HTTPError as e:
    sys.exit(0 if e.code in (400, 401) else 1)
PY

printf '%s\n' "$token" >"$dir/token"
printf 'not-%s\n' "$token" >"$dir/wrong"
chmod 644 "$dir/token"
run 2 --fhir "$url" --token-file "$dir/token"
grep -q "may read the token file" "$dir/err$n" || fail "token mode: $(cat "$dir/err$n")"
chmod 600 "$dir/token" "$dir/wrong"
run 2 --fhir "$url" --url "$url"
run 4 --fhir "$url" --token-file "$dir/wrong"
grep -q "the FHIR server refused the token" "$dir/err$n" || fail "wrong token: $(cat "$dir/err$n")"
[ "$(marked)" = 0 ] || fail "marked after a refused token"

# the second batch fails on every try: the first stays marked
python3 -c 'import sys, urllib.request
urllib.request.urlopen(sys.argv[1] + "/_fail?from=4&count=4").read()' "$url"
run 5 --fhir "$url" --token-file "$dir/token"
grep -q "500" "$dir/err$n" || fail "status 5 says: $(cat "$dir/err$n")"
[ "$(marked)" = 500 ] || fail "marked after the 500s: $(marked)"
[ "$(state '(d["created"], d["held"]["Observation"] + d["held"]["MedicationAdministration"])')" = "(503, 500)" ] || fail "after the 500s: $(state 'd')"

tracer=()
if command -v strace >/dev/null && strace -f -o /dev/null true 2>/dev/null; then
    tracer=(env "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
            strace -f -qq -yy -s 1000000 -e trace=write,writev,pwrite64,pwritev,send,sendto,sendmsg
            -o "$dir/trace")
fi
n=$((n + 1))
"${tracer[@]}" "$hist" --db "$db" upload --fhir "$url" --token-file "$dir/token" \
    >"$dir/out$n" 2>"$dir/err$n" || fail "the rest: status $?: $(cat "$dir/err$n")"
grep -qx "$url: 109 resources sent" "$dir/out$n" || fail "the rest: $(cat "$dir/out$n")"
[ "$(marked)" = 609 ] || fail "marked after the rest: $(marked)"
held='(d["held"]["Patient"], d["held"]["Device"], d["held"]["Observation"] + d["held"]["MedicationAdministration"])'
[ "$(state "$held")" = "(1, 2, 609)" ] || fail "held: $(state 'd')"
# (the first request was this test's own batch Bundle)
[ "$(state 'sorted(set(d["types"][1:]))')" = "['application/fhir+json']" ] || fail "types: $(state 'd["types"]')"

# again: nothing; --resend: every Observation matched, none created
run 0 --fhir "$url" --token-file "$dir/token"
grep -qx "$url: nothing to send" "$dir/out$n" || fail "again: $(cat "$dir/out$n")"
created="$(state 'd["created"]')"
run 0 --fhir "$url" --token-file "$dir/token" --resend
grep -qx "$url: 609 resources sent" "$dir/out$n" || fail "resend: $(cat "$dir/out$n")"
[ "$(state 'd["created"]')" = "$created" ] || fail "--resend created: $(state 'd')"
[ "$(state "$held")" = "(1, 2, 609)" ] || fail "held after --resend: $(state 'd')"

for f in "$dir"/out* "$dir"/err* "$db"*; do
    grep -qF "$token" "$f" && fail "the token in $f"
done
if [ -s "$dir/trace" ]; then
    grep -qF "Authorization: Bearer $token" "$dir/trace" || fail "no bearer header in the trace"
    grep -F "$token" "$dir/trace" | grep -vq '<TCP' && fail "the token written elsewhere than to the socket"
fi
echo "PASS"
