#!/usr/bin/env bash
# glytab-history upload by Nightscout's API v3 against a stand-in on
# 127.0.0.1 (lib/nsv3.py): the access token from a file exchanged for a
# JWT, renewed when the site stops taking it; a token without the create
# permission refused before anything is sent; each document checked
# against the API's schemas; sending again (a second run, --resend twice,
# another history of the same dumps in another zone, the same readings in
# other units) creates nothing twice; a pruned site is refilled by
# --resend; a redirect to another origin is not followed; --api auto falls
# back to API v1 on a site without v3; the token and the JWT are in no
# output, no file and (under strace) no write but to the site's socket.
set -uo pipefail
build="$(cd "$1" && pwd)"
src="$(cd "$(dirname "$0")/../.." && pwd)"
hist="$build/glytab-history"
dir="$(mktemp -d)"
srv=""
other_srv=""
trap '[ -n "$srv" ] && kill $srv 2>/dev/null; [ -n "$other_srv" ] && kill $other_srv 2>/dev/null; if [ -n "${KEEP:-}" ]; then echo "kept $dir"; else rm -rf "$dir"; fi' EXIT
source "$src/tests/e2e/lib/home.bash"
own_home "$dir/own"
fail() { echo "FAIL: $*"; exit 1; }
[ -x "$hist" ] || fail "no glytab-history at $hist"
fix="$src/tests/fixtures/nightscout"

export TZ=UTC GLYTAB_UPLOAD_WAIT_MS=0
unset NIGHTSCOUT_API_SECRET NIGHTSCOUT_TOKEN
token="uploader-e2e$$9f3a1c"
readonly_token="reader-e2e$$77b2"
db="$dir/h.sqlite"

# A One Touch II dump of 120 readings a minute apart and the Profile's
# fixture of readings and treatments in one minute: 124 entries, and 124
# BG Checks and 5 other treatments.
python3 - "$dir" <<'PY'
import sys
def line(text, first):
    return "%s %04X\r\n" % (text, (ord("P") if first else ord("p")) + sum(text.encode()))
with open("%s/ot.dmp" % sys.argv[1], "w", newline="") as f:
    f.write(line(' 120,"OT00000042","ENGL.  "," M.D.Y.  ","24:00 ","MG/DL ","000","0000"', True))
    for i in reversed(range(120)):
        f.write(line('"SUN","03/01/26","%02d:%02d:00   ","  %3d ", 00' % (i // 60, i % 60, 60 + i), False))
PY
out="$("$hist" --db "$db" import "$dir/ot.dmp" "$src/tests/fixtures/export/one_minute.dmp" 2>&1)" \
    || fail "import: $out"

start_site() {   # script api environment...
    local script="$1" api="$2"
    shift 2
    exec {fd}< <(env "$@" python3 "$src/tests/e2e/lib/$script" "$api")
    srv=$!
    read -r -t 30 port <&$fd || fail "the site did not start"
    url="http://127.0.0.1:$port"
}
stop_site() { kill $srv; wait $srv 2>/dev/null; srv=""; }
state() {   # a Python expression over the site's state d
    python3 -c 'import json, sys, urllib.request
d = json.load(urllib.request.urlopen(sys.argv[1] + "/_state"))
print(eval(sys.argv[2]))' "$url" "$1"
}
site() { python3 -c 'import sys, urllib.request; urllib.request.urlopen(sys.argv[1]).read()' "$url$1"; }
brief='{k: v for k, v in d.items() if k not in ("entries", "treatments", "jwts", "paths")}'
marked() {
    python3 -c 'import sqlite3, sys
print(sqlite3.connect(sys.argv[1]).execute("SELECT count(*) FROM sent").fetchone()[0])' "${1:-$db}"
}
n=0
run() {   # expected-status args...
    local want="$1"
    shift
    n=$((n + 1))
    "$hist" --db "${DB:-$db}" upload "$@" >"$dir/out$n" 2>"$dir/err$n"
    local got=$?
    [ "$got" = "$want" ] || fail "upload $*: status $got, not $want: $(cat "$dir/err$n")"
}
says() { grep -qF -- "$1" "$dir/err$n" "$dir/out$n" || fail "not said: $1: $(cat "$dir/err$n" "$dir/out$n")"; }

start_site nsv3.py "$fix/api3-swagger.json" NSV3_TOKENS="$token:crud:crud,$readonly_token:r:crud" \
    NSV3_JWT_USES=50
printf '%s\n' "$token" >"$dir/token"
printf '%s\n' "$readonly_token" >"$dir/reader"
chmod 644 "$dir/token"

# usage and the token file's mode
run 2 --url "$url" --api 2 --token-file "$dir/token"
says "--api takes 1, 3 or auto"
run 2 --url "$url" --token-file "$dir/token"
says "may read the token file"
chmod 600 "$dir/token" "$dir/reader"
NIGHTSCOUT_API_SECRET=s run 2 --url "$url" --api 3
says "API v3 takes an access token"

# a token that may only read entries: refused before any document
run 4 --url "$url" --api 3 --token-file "$dir/reader"
says "the token may not create or update entries: give its subject a role with api:entries:create and api:entries:update in Nightscout's admin tools"
[ "$(state '(d["created"], d["refused"], len(d["jwts"]))')" = "(0, 0, 1)" ] || fail "reader: $(state "$brief")"
[ "$(marked)" = 0 ] || fail "marked after a refused token"
# an unknown token: refused at the JWT's request
printf 'nobody-1\n' >"$dir/nobody"
chmod 600 "$dir/nobody"
run 4 --url "$url" --api 3 --token-file "$dir/nobody"
says "Nightscout refused the access token"

# everything, by auto; each JWT good for 50 requests: renewed on its 401
tracer=()
if command -v strace >/dev/null && strace -f -o /dev/null true 2>/dev/null; then
    tracer=(env "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
            strace -f -qq -yy -s 1000000 -e trace=write,writev,pwrite64,pwritev,send,sendto,sendmsg
            -o "$dir/trace")
else
    echo "note: no strace here, the writes are not traced"
fi
jwts0="$(state 'len(d["jwts"])')"
n=$((n + 1))
"${tracer[@]}" "$hist" --db "$db" upload --url "$url" --token-file "$dir/token" \
    >"$dir/out$n" 2>"$dir/err$n" || fail "auto: status $?: $(cat "$dir/err$n")"
grep -qx "$url: 124 entries and 129 treatments sent by API v3, 0 of them held already" "$dir/out$n" \
    || fail "auto: $(cat "$dir/out$n" "$dir/err$n")"
[ "$(state '(d["created"], d["updated"], len(d["entries"]), len(d["treatments"]), d["faults"])')" = \
    "(253, 0, 124, 129, [])" ] || fail "after auto: $(state "$brief")"
[ "$(state 'len(d["jwts"])')" -ge $((jwts0 + 3)) ] || fail "the JWT was not renewed: $(state 'len(d["jwts"])')"
[ "$(state 'sum(1 for p in d["paths"] if p == "POST /api/v3/entries")')" -gt 124 ] \
    || fail "no POST was refused and sent again"
[ "$(marked)" = 253 ] || fail "marked: $(marked)"

# again: nothing to send; --resend twice: everything updated, nothing created
requests="$(state 'd["requests"]')"
run 0 --url "$url" --token-file "$dir/token" --api 3
grep -qx "$url: nothing to send" "$dir/out$n" || fail "again: $(cat "$dir/out$n")"
[ "$(state 'd["requests"]')" = "$requests" ] || fail "the second run asked the site"
for i in 1 2; do
    run 0 --url "$url" --token-file "$dir/token" --resend
    grep -qx "$url: 124 entries and 129 treatments sent by API v3, 253 of them held already" "$dir/out$n" \
        || fail "resend $i: $(cat "$dir/out$n")"
done
[ "$(state '(d["created"], len(d["entries"]), len(d["treatments"]))')" = "(253, 124, 129)" ] \
    || fail "after --resend: $(state "$brief")"

# another machine: the same dumps into another history, in another zone
# and order; its readings are the site's already
db2="$dir/h2.sqlite"
TZ=America/New_York "$hist" --db "$db2" import "$src/tests/fixtures/export/one_minute.dmp" "$dir/ot.dmp" \
    >/dev/null 2>&1 || fail "import 2"
DB="$db2" run 0 --url "$url" --token-file "$dir/token"
says "124 entries and 129 treatments sent by API v3, 253 of them held already"
[ "$(state '(d["created"], len(d["entries"]))')" = "(253, 124)" ] || fail "another history: $(state "$brief")"

# other units: a Profile's readings in mmol/L, then the same readings
# downloaded in mg/dL into another history, are the same documents
for u in profile.dmp profile_mgdl.txt; do
    "$hist" --db "$dir/$u.sqlite" import "$src/tests/fixtures/dump/$u" >/dev/null 2>&1 || fail "import $u"
done
DB="$dir/profile.dmp.sqlite" run 0 --url "$url" --token-file "$dir/token"
says "1 entries and 2 treatments sent by API v3, 0 of them held already"
DB="$dir/profile_mgdl.txt.sqlite" run 0 --url "$url" --token-file "$dir/token"
says "1 entries and 2 treatments sent by API v3, 3 of them held already"
[ "$(state '(d["created"], len(d["entries"]), len(d["treatments"]))')" = "(256, 125, 131)" ] \
    || fail "other units: $(state "$brief")"

# a pruned site: the marks hold, --resend fills it again
site /_prune
run 0 --url "$url" --token-file "$dir/token"
grep -qx "$url: nothing to send" "$dir/out$n" || fail "pruned: $(cat "$dir/out$n")"
run 0 --url "$url" --token-file "$dir/token" --resend
says "124 entries and 129 treatments sent by API v3, 0 of them held already"
[ "$(state '(d["created"], len(d["entries"]), len(d["treatments"]), d["faults"])')" = "(509, 124, 129, [])" ] \
    || fail "refilled: $(state "$brief")"

# a JWT whose exp is within the renewal margin is renewed before each POST
site "/_set?jwt_uses=0&jwt_life=30"
jwts0="$(state 'len(d["jwts"])')"
run 0 --url "$url" --token-file "$dir/token" --resend --meter PR00000077
[ "$(state 'len(d["jwts"])')" = $((jwts0 + 1 + 13)) ] || fail "exp not read: $(state 'len(d["jwts"])') after $jwts0"

# a redirect to another origin is not followed: the JWT stays here
other_url="$url"
other_srv=$srv
start_site nsv3.py "$fix/api3-swagger.json" NSV3_TOKENS="$token:crud:crud"
other="$url"
url="$other_url"
site "/_redirect?to=$other"
run 5 --url "$url" --token-file "$dir/token" --resend --meter PR00000077
says "the server answered 307"
url="$other"
[ "$(state 'd["requests"]')" = 0 ] || fail "the redirect was followed: $(state 'd["paths"]')"
stop_site
srv=$other_srv
other_srv=""
url="$other_url"

jwts="$(state '" ".join(d["jwts"])')"
stop_site

# --api auto on a site without API v3: API v1, the token as v1 takes it
start_site nsfake.py "$fix/api1-swagger.json" NS_TOKEN="$token"
db3="$dir/h3.sqlite"
"$hist" --db "$db3" import "$dir/ot.dmp" >/dev/null 2>&1 || fail "import 3"
DB="$db3" run 0 --url "$url" --token-file "$dir/token"
grep -qx "$url: 120 entries and 120 treatments sent" "$dir/out$n" || fail "v1: $(cat "$dir/out$n")"
[ "$(state '(len(d["entries"]), d["faults"])')" = "(120, [])" ] || fail "v1: $(state "$brief")"

# the token and the JWTs nowhere but on the site's socket
for f in "$dir"/out* "$dir"/err* "$db"* "$db2"* "$db3"*; do
    grep -qF "$token" "$f" && fail "the token in $f"
    for j in $jwts; do grep -qF "$j" "$f" && fail "a JWT in $f"; done
done
if [ -s "$dir/trace" ]; then
    grep -F "$token" "$dir/trace" | grep -vq '<TCP' && fail "the token written elsewhere than to the socket"
    grep -qF "Authorization: Bearer " "$dir/trace" || fail "no bearer header in the trace"
    for j in $jwts; do
        grep -F "$j" "$dir/trace" | grep -vq '<TCP' && fail "a JWT written elsewhere than to the socket"
    done
    grep -F "token=" "$dir/trace" | grep -q '/api/v3' && fail "the token in a v3 query"
fi
echo "PASS"
