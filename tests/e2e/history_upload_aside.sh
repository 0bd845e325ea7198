#!/usr/bin/env bash
# glytab-history upload and readings set aside, against the stand-ins on
# 127.0.0.1: a reading flagged after it was sent is withdrawn from an API
# v3 site (a soft DELETE of its entry and its BG Check) and from a FHIR
# server (a conditional delete of its Observation), its marks taken back,
# so that removing the flag sends it again and nothing is held twice; a
# token without the delete permission, or a server that allows no delete,
# leaves it there and marked, and says so; API v1 says how many are still
# on the site; with people, each person's readings go with their own
# Patient. The token is in no output and no file.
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
fix="$src/tests/fixtures/nightscout"

export TZ=UTC GLYTAB_UPLOAD_WAIT_MS=0
unset NIGHTSCOUT_API_SECRET NIGHTSCOUT_TOKEN
token="aside-e2e$$4c1d"
nodelete_token="nodel-e2e$$9a"
secret="aside-e2e-Secret-$$"
db="$dir/h.sqlite"

# ten readings a minute apart
python3 - "$dir" <<'PY'
import sys
def line(text, first):
    return "%s %04X\r\n" % (text, (ord("P") if first else ord("p")) + sum(text.encode()))
with open("%s/ot.dmp" % sys.argv[1], "w", newline="") as f:
    f.write(line('  10,"OT00000042","ENGL.  "," M.D.Y.  ","24:00 ","MG/DL ","000","0000"', True))
    for i in reversed(range(10)):
        f.write(line('"SUN","03/01/26","08:%02d:00   ","  %3d ", 00' % (i, 90 + i), False))
PY
out="$("$hist" --db "$db" import "$dir/ot.dmp" 2>&1)" || fail "import: $out"

# The reading of 08:0M set aside, and every flag taken off.
flag() {
    "$hist" --db "$db" flag OT00000042 --at "2026-03-01 08:0$1" --why test --reason e2e \
        >/dev/null || fail "flag $1"
}
unflag() {
    local id
    for id in $("$hist" --db "$db" flag --list --json |
        python3 -c 'import json, sys; print(" ".join(str(f["id"]) for f in json.load(sys.stdin)))'); do
        "$hist" --db "$db" unflag "$id" >/dev/null || fail "unflag $id"
    done
}
marked() {
    python3 -c 'import sqlite3, sys
print(sqlite3.connect(sys.argv[1]).execute("SELECT count(*) FROM sent").fetchone()[0])' "$db"
}
forget() { python3 -c 'import sqlite3, sys
c = sqlite3.connect(sys.argv[1]); c.execute("DELETE FROM sent"); c.commit()' "$db"; }
start_site() {   # script [argument] -- environment...
    local script="$1" arg="$2"
    shift 2
    exec {fd}< <(env "$@" python3 "$src/tests/e2e/lib/$script" $arg)
    srv=$!
    read -r -t 30 port <&$fd || fail "the site did not start"
    url="http://127.0.0.1:$port"
}
stop_site() { kill $srv; wait $srv 2>/dev/null; srv=""; }
state() {
    python3 -c 'import json, sys, urllib.request
d = json.load(urllib.request.urlopen(sys.argv[1] + "/_state"))
print(eval(sys.argv[2]))' "$url" "$1"
}
site() { python3 -c 'import sys, urllib.request; urllib.request.urlopen(sys.argv[1]).read()' "$url$1"; }
n=0
run() {   # expected-status args...
    local want="$1"
    shift
    n=$((n + 1))
    "$hist" --db "$db" upload "$@" >"$dir/out$n" 2>"$dir/err$n"
    local got=$?
    [ "$got" = "$want" ] || fail "upload $*: status $got, not $want: $(cat "$dir/err$n")"
}
says() { grep -qF -- "$1" "$dir/err$n" "$dir/out$n" || fail "not said: $1: $(cat "$dir/err$n" "$dir/out$n")"; }

# API v3
start_site nsv3.py "$fix/api3-swagger.json" NSV3_TOKENS="$token:crud:crud,$nodelete_token:cru:cru"
printf '%s\n' "$token" >"$dir/token"
printf '%s\n' "$nodelete_token" >"$dir/nodelete"
chmod 600 "$dir/token" "$dir/nodelete"
run 0 --url "$url" --api 3 --token-file "$dir/token"
[ "$(state '(len(d["entries"]), len(d["treatments"]))')" = "(10, 10)" ] || fail "v3 sent: $(state d)"
flag 3
run 0 --url "$url" --api 3 --token-file "$dir/token"
says "$url: 1 set-aside readings left out"
says "$url: 2 documents of set-aside readings withdrawn by API v3"
says "$url: nothing to send"
[ "$(state '(len(d["entries"]), len(d["deleted_entries"]), len(d["deleted_treatments"]), d["deleted"])')" \
    = "(9, 1, 1, 2)" ] || fail "v3 withdrawn: $(state d)"
[ "$(marked)" = 18 ] || fail "v3 marks after the withdrawal: $(marked)"
[ "$(state 'd["faults"]')" = "[]" ] || fail "v3 faults: $(state 'd["faults"]')"
# again: withdrawn already, nothing asked of the site
requests="$(state 'd["requests"]')"
run 0 --url "$url" --api 3 --token-file "$dir/token"
[ "$(state 'd["requests"]')" = "$requests" ] || fail "v3 asked again: $(state 'd["paths"]')"
unflag
run 0 --url "$url" --api 3 --token-file "$dir/token"
says "$url: 1 entries and 1 treatments sent by API v3"
[ "$(state '(len(d["entries"]), len(d["deleted_entries"]), d["created"])')" = "(10, 0, 20)" ] \
    || fail "v3 after the flag's removal: $(state d)"
[ "$(marked)" = 20 ] || fail "v3 marks after the flag's removal: $(marked)"
# a token that may not delete: the documents stay, and their marks
flag 5
run 0 --url "$url" --api 3 --token-file "$dir/nodelete"
says "2 documents of set-aside readings are still there: the token may not delete entries"
[ "$(state 'len(d["entries"])')" = 10 ] || fail "v3 deleted without the permission: $(state d)"
[ "$(marked)" = 20 ] || fail "v3 marks without the permission: $(marked)"
unflag
stop_site

# API v1: said, kept marked
forget
hash="$(printf %s "$secret" | sha1sum | cut -d' ' -f1)"
start_site nsfake.py "$fix/api1-swagger.json" NS_SECRET_SHA1="$hash"
NIGHTSCOUT_API_SECRET="$secret" run 0 --url "$url"
flag 7
NIGHTSCOUT_API_SECRET="$secret" run 0 --url "$url"
says "$url: 1 set-aside readings are still on the site: API v1 cannot withdraw them"
[ "$(marked)" = 20 ] || fail "v1 marks: $(marked)"
unflag
stop_site

# FHIR
forget
start_site fhirfake.py "" FHIR_TOKEN="$token"
run 0 --fhir "$url" --token-file "$dir/token"
flag 2
run 0 --fhir "$url" --token-file "$dir/token"
says "$url: 1 Observations of set-aside readings withdrawn"
[ "$(state '(d["held"]["Observation"], d["deleted"])')" = "(9, 1)" ] || fail "FHIR withdrawn: $(state d)"
[ "$(marked)" = 9 ] || fail "FHIR marks after the withdrawal: $(marked)"
unflag
run 0 --fhir "$url" --token-file "$dir/token"
says "$url: 1 resources sent"
[ "$(state 'd["held"]["Observation"]')" = 10 ] || fail "FHIR after the flag's removal: $(state d)"
site /_nodelete
flag 2
run 0 --fhir "$url" --token-file "$dir/token"
says "$url: 1 Observations of set-aside readings are still there: the FHIR server allows no delete"
[ "$(state 'd["held"]["Observation"]')" = 10 ] || fail "FHIR after a refused delete: $(state d)"
[ "$(marked)" = 10 ] || fail "FHIR marks after a refused delete: $(marked)"
stop_site

# FHIR with people: the meter's readings go with its person's Patient
unflag
forget
"$hist" --db "$db" person add "Ann Example" --id MRN-1 >/dev/null || fail "person add"
"$hist" --db "$db" assign OT00000042 "Ann Example" >/dev/null 2>&1 || fail "assign"
start_site fhirfake.py "" FHIR_TOKEN="$token"
run 0 --fhir "$url" --token-file "$dir/token"
says "$url: 10 resources sent"
[ "$(state '(d["patients"], d["held"]["Observation"])')" = "(['MRN-1'], 10)" ] \
    || fail "FHIR by person: $(state d)"
stop_site

for f in "$dir"/out* "$dir"/err* "$db"*; do
    grep -qF "$token" "$f" && fail "the token in $f"
    grep -qF "$secret" "$f" && fail "the secret in $f"
done
echo "PASS"
