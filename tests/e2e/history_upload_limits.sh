#!/usr/bin/env bash
# glytab-history upload against sites on 127.0.0.1 (lib/nsodd.py) that do
# not answer as Nightscout: a log-in page with 200 and a "299 Weird" end in
# status 5 with what came back, nothing marked (the secret not in it when
# the site echoes the request); a site that takes the
# connection and never answers, one that trickles a byte a second and one
# that never does the TLS handshake are each given up within the limits
# (made short here by GLYTAB_UPLOAD_STALL_S and GLYTAB_UPLOAD_CONNECT_MS),
# and --timeout ends the whole upload. Nightscout's answer, the documents
# back, marks everything.
set -uo pipefail
build="$(cd "$1" && pwd)"
src="$(cd "$(dirname "$0")/../.." && pwd)"
hist="$build/glytab-history"
dir="$(mktemp -d)"
srv=""
trap '[ -n "$srv" ] && kill $srv 2>/dev/null; if [ -n "${KEEP:-}" ]; then echo "kept $dir"; else rm -rf "$dir"; fi' EXIT
fail() { echo "FAIL: $*"; exit 1; }
[ -x "$hist" ] || fail "no glytab-history at $hist"

export TZ=UTC GLYTAB_UPLOAD_WAIT_MS=0
unset NIGHTSCOUT_TOKEN GLYTAB_UPLOAD_STALL_S GLYTAB_UPLOAD_CONNECT_MS
export NIGHTSCOUT_API_SECRET="glytab-limits-$$"
db="$dir/h.sqlite"
out="$("$hist" --db "$db" import "$src/tests/fixtures/export/one_minute.dmp" 2>&1)" || fail "import: $out"

start_site() {   # mode
    [ -n "$srv" ] && kill $srv 2>/dev/null && wait $srv 2>/dev/null
    log="$dir/site-$1.log"
    : >"$log"
    exec {fd}< <(python3 "$src/tests/e2e/lib/nsodd.py" "$1" "$log")
    srv=$!
    read -r -t 30 port <&$fd || fail "the site did not start"
    url="http://127.0.0.1:$port"
}
marked() {
    python3 -c 'import sqlite3, sys
print(sqlite3.connect(sys.argv[1]).execute("SELECT count(*) FROM sent").fetchone()[0])' "$db"
}
n=0
took=0
run() {   # expected-status most-seconds args...: the upload, timed
    local want="$1" most="$2"
    shift 2
    n=$((n + 1))
    local t0=$SECONDS
    "$hist" --db "$db" upload "$@" >"$dir/out$n" 2>"$dir/err$n"
    local got=$?
    took=$((SECONDS - t0))
    [ "$got" = "$want" ] || fail "upload $*: status $got, not $want: $(cat "$dir/out$n" "$dir/err$n")"
    [ "$took" -le "$most" ] || fail "upload $*: $took s, more than $most"
}
says() {   # text: in the last run's standard error
    grep -qF -- "$1" "$dir/err$n" || fail "not \"$1\" in: $(cat "$dir/err$n")"
}

# a log-in page answered 200: not Nightscout's, what came back shown
start_site page
run 5 10 --url "$url"
says "POST $url/api/v1/entries: not Nightscout's answer (text/html, not JSON): HTTP/1.1 200 OK; Content-Type text/html; \"<html>\\x0a<body><form>Please log in"
says "0 entries and 0 treatments sent, 13 left for next time"
[ "$(grep -c '^request' "$log")" = 1 ] || fail "the page: tried again"
[ "$(marked)" = 0 ] || fail "marked after the page"

# 299 Weird, with a terminal's command in its body
start_site weird
run 5 10 --url "$url"
says "not Nightscout's answer (status 299, not 200): HTTP/1.1 299 Weird; Content-Type text/plain; \"weird\\x1b[2J\""
grep -q $'\x1b' "$dir/err$n" && fail "the body's escape reached the terminal"
[ "$(marked)" = 0 ] || fail "marked after 299"

# a site that echoes the request: its api-secret header not in the message
start_site echo
run 5 10 --url "$url"
says "api-secret: (the secret)"
hash="$(printf %s "$NIGHTSCOUT_API_SECRET" | sha1sum | cut -d' ' -f1)"
grep -qF "$hash" "$dir/err$n" && fail "the secret's hash in the message"
NIGHTSCOUT_API_SECRET="" NIGHTSCOUT_TOKEN="tok&en-$$" run 5 10 --url "$url"
says "/api/v1/entries?token=(the secret) HTTP/1.1"
grep -qF "en-$$" "$dir/err$n" && fail "the token in the message"

# taken and never answered: each of the 4 tries given up after 1 s with
# no progress (libcurl's speed is of its last 5 s: a try ends within 6)
start_site silent
GLYTAB_UPLOAD_STALL_S=1 run 5 25 --url "$url"
says "no progress for 1 s (Operation too slow"
says "(4 tries)"
[ "$(grep -c '^request' "$log")" = 4 ] || fail "silent: $(grep -c '^request' "$log") requests"
[ "$(marked)" = 0 ] || fail "marked after silence"

# a byte a second is no progress either
start_site trickle
GLYTAB_UPLOAD_STALL_S=1 run 5 25 --url "$url"
says "Operation too slow"
[ "$(marked)" = 0 ] || fail "marked after the trickle"

# the whole upload's limit: 2 s, however long each try may stall
start_site silent
run 5 6 --url "$url" --timeout 2
says "the upload's time limit of 2 s (--timeout) ran out"
[ "$took" -ge 2 ] || fail "--timeout 2 ended after $took s"
[ "$(grep -c '^request' "$log")" = 1 ] || fail "--timeout: tried again"

# https to a site that never does the handshake: the connection's limit
start_site mute
GLYTAB_UPLOAD_CONNECT_MS=500 run 5 8 --url "https://127.0.0.1:$port"
says "no connection within 500 ms"
says "(4 tries)"
[ "$(grep -c '^connection' "$log")" = 4 ] || fail "mute: $(grep -c '^connection' "$log") connections"

# bad --timeout values
for t in 0 -1 1.5 86401 x; do
    run 2 5 --url "$url" --timeout "$t"
    says "--timeout takes seconds from 1 to 86400, not $t"
done

# Nightscout's answer: everything marked
start_site ack
run 0 10 --url "$url" --timeout 30
grep -qx "$url: 4 entries and 9 treatments sent" "$dir/out$n" || fail "ack: $(cat "$dir/out$n")"
[ "$(marked)" = 13 ] || fail "marked $(marked) of 13"
echo "PASS"
