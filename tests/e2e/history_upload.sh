#!/usr/bin/env bash
# glytab-history upload against a stand-in for Nightscout on 127.0.0.1
# (lib/nsfake.py: a real Nightscout needs MongoDB, which Debian does not
# ship): the secret's hash checked, each body against the request schemas
# of Nightscout's swagger.json, the records kept under Nightscout's upsert
# keys. A dry run sends and marks nothing; a wrong secret marks nothing; a
# 500 mid-way ends in status 5 and the next run sends only the rest; a
# second run sends nothing; two readings of one minute are both held; the
# secret is in no output, no file and (under strace) no write but the
# hash's to the socket.
# Status 77 (skipped) only when npm cannot fetch Nightscout's package.
set -uo pipefail
build="$(cd "$1" && pwd)"
src="$(cd "$(dirname "$0")/../.." && pwd)"
hist="$build/glytab-history"
dir="$(mktemp -d)"
srv=""
# KEEP=1 keeps the folder of outputs and the trace, for a look afterwards
trap '[ -n "$srv" ] && kill $srv 2>/dev/null; if [ -n "${KEEP:-}" ]; then echo "kept $dir"; else rm -rf "$dir"; fi' EXIT
source "$src/tests/e2e/lib/home.bash"
own_home "$dir/own"
fail() { echo "FAIL: $*"; exit 1; }
[ -x "$hist" ] || fail "no glytab-history at $hist"

# Nightscout's API description, fetched as export_nightscout.sh does.
api="$build/nightscout/swagger.json"
if [ ! -s "$api" ]; then
    command -v npm >/dev/null || { echo "SKIP: no npm"; exit 77; }
    mkdir -p "$build/nightscout"
    (cd "$dir" && npm pack nightscout --silent >/dev/null 2>"$dir/npm.err") \
        || { cat "$dir/npm.err"; echo "SKIP: npm pack nightscout failed"; exit 77; }
    tar -xzf "$dir"/nightscout-*.tgz -C "$dir" package/swagger.json || fail "no swagger.json in the package"
    # into place in one step: another test may be reading it
    cp "$dir/package/swagger.json" "$api.$$" && mv "$api.$$" "$api"
fi

export TZ=UTC GLYTAB_UPLOAD_WAIT_MS=0
unset NIGHTSCOUT_API_SECRET NIGHTSCOUT_TOKEN
secret="glytab-e2e-Secret-$$-x7"
hash="$(printf %s "$secret" | sha1sum | cut -d' ' -f1)"
db="$dir/h.sqlite"

# Three One Touch II dumps of 250 readings a minute apart (three days of
# March 2026), and the Profile's fixture of readings and treatments in one
# minute: 754 entries, 5 treatments, and each entry again as a BG Check.
python3 - "$dir" <<'PY'
import sys
def line(text, first):
    return "%s %04X\r\n" % (text, (ord("P") if first else ord("p")) + sum(text.encode()))
for day in (1, 2, 3):
    with open("%s/ot%d.dmp" % (sys.argv[1], day), "w", newline="") as f:
        f.write(line(' 250,"OT00000042","ENGL.  "," M.D.Y.  ","24:00 ","MG/DL ","000","0000"', True))
        for i in reversed(range(250)):
            f.write(line('"SUN","03/%02d/26","%02d:%02d:00   ","  %3d ", 00'
                         % (day, i // 60, i % 60, 60 + i), False))
PY
out="$("$hist" --db "$db" import "$dir"/ot1.dmp "$dir"/ot2.dmp "$dir"/ot3.dmp \
    "$src/tests/fixtures/export/one_minute.dmp" 2>&1)" || fail "import: $out"

# The stand-in; its first line is its port.
start_site() {   # environment for the site
    exec {fd}< <(env "$@" python3 "$src/tests/e2e/lib/nsfake.py" "$api")
    srv=$!
    read -r -t 30 port <&$fd || fail "the site did not start"
    url="http://127.0.0.1:$port"
}
state() {   # a Python expression over the site's state d
    python3 -c 'import json, sys, urllib.request
d = json.load(urllib.request.urlopen(sys.argv[1] + "/_state"))
print(eval(sys.argv[2]))' "$url" "$1"
}
brief='{k: v for k, v in d.items() if k not in ("entries", "treatments")}'
marked() {
    python3 -c 'import sqlite3, sys
print(sqlite3.connect(sys.argv[1]).execute("SELECT count(*) FROM sent").fetchone()[0])' "$db"
}
n=0
run() {   # expected-status args...: glytab-history upload, its output kept
    local want="$1"
    shift
    n=$((n + 1))
    "$hist" --db "$db" upload "$@" >"$dir/out$n" 2>"$dir/err$n"
    local got=$?
    [ "$got" = "$want" ] || fail "upload $*: status $got, not $want: $(cat "$dir/err$n")"
}
start_site NS_SECRET_SHA1="$hash"

# http:// only to this computer unless --allow-http
NIGHTSCOUT_API_SECRET="$secret" run 2 --url http://ns.example
grep -q "plain http:// only to this computer" "$dir/err$n" || fail "http refused: $(cat "$dir/err$n")"
run 0 --url http://ns.example --allow-http --dry-run

# the dry run: export's JSON, nothing sent, nothing marked
run 0 --url "$url" --dry-run
"$hist" --db "$db" export --json >"$dir/export.json" || fail "export"
cmp -s "$dir/out$n" "$dir/export.json" || fail "the dry run is not export's JSON"
[ "$(state 'd["requests"]')" = 0 ] || fail "the dry run sent something"
[ "$(marked)" = 0 ] || fail "the dry run marked something"

# a wrong secret: status 4, no retry, nothing marked
NIGHTSCOUT_API_SECRET="not-$secret" run 4 --url "$url"
grep -q "Nightscout refused the secret" "$dir/err$n" || fail "refused: $(cat "$dir/err$n")"
[ "$(state '(d["requests"], d["refused"])')" = "(1, 1)" ] || fail "refused: $(state "$brief")"
[ "$(marked)" = 0 ] || fail "marked after a refused secret"

# a secret file others may read is refused
printf '%s\n' "$secret" >"$dir/secret"
chmod 644 "$dir/secret"
run 2 --url "$url" --secret-file "$dir/secret"
grep -q "may read the secret file" "$dir/err$n" || fail "secret file: $(cat "$dir/err$n")"
chmod 600 "$dir/secret"

# the second batch of entries fails on every try: the first stays marked
python3 -c 'import sys, urllib.request
urllib.request.urlopen(sys.argv[1] + "/_fail?from=3&count=4").read()' "$url" || fail "/_fail"
NIGHTSCOUT_API_SECRET="$secret" run 5 --url "$url"
grep -q "500" "$dir/err$n" || fail "status 5 says: $(cat "$dir/err$n")"
[ "$(state '(d["requests"], d["failed"], d["posted"])')" = "(6, 4, {'entries': 500, 'treatments': 0})" ] \
    || fail "after the 500s: $(state "$brief")"
[ "$(marked)" = 500 ] || fail "marked after the 500s: $(marked)"

# the rest, from the secret file, under strace where it can trace (the leak
# checker cannot work under ptrace: it is off for this one run)
tracer=()
if command -v strace >/dev/null && strace -f -o /dev/null true 2>/dev/null; then
    tracer=(env "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
            strace -f -qq -yy -s 1000000 -e trace=write,writev,pwrite64,pwritev,send,sendto,sendmsg
            -o "$dir/trace")
else
    echo "note: no strace here, the writes are not traced"
fi
n=$((n + 1))
"${tracer[@]}" "$hist" --db "$db" upload --url "$url" --secret-file "$dir/secret" \
    >"$dir/out$n" 2>"$dir/err$n" || fail "the rest: status $?: $(cat "$dir/err$n")"
grep -qx "$url: 254 entries and 759 treatments sent" "$dir/out$n" || fail "the rest: $(cat "$dir/out$n")"
[ "$(state '(d["requests"], d["posted"], d["replaced"], len(d["entries"]), len(d["treatments"]))')" = \
    "(9, {'entries': 754, 'treatments': 759}, 0, 754, 759)" ] || fail "after the rest: $(state "$brief")"
[ "$(marked)" = 1513 ] || fail "marked after the rest: $(marked)"
# two readings of one minute (7:28 on 30 March 1996) both held
[ "$(state '[k for k in d["entries"] if k.startswith("82817088")]')" = \
    "['828170880000 mbg', '828170881000 mbg']" ] || fail "one minute: $(state '[k for k in d["entries"] if k.startswith("8")]')"
[ "$(state 'd["faults"]')" = "[]" ] || fail "bodies Nightscout would not take: $(state 'd["faults"]')"

# a second run sends nothing
NIGHTSCOUT_API_SECRET="$secret" run 0 --url "$url"
grep -qx "$url: nothing to send" "$dir/out$n" || fail "again: $(cat "$dir/out$n")"
[ "$(state 'd["requests"]')" = 9 ] || fail "the second run sent something"

# a token instead, to another site; --meter and --since as export takes them
kill $srv
wait $srv 2>/dev/null
start_site NS_TOKEN="tok-$secret"
NIGHTSCOUT_TOKEN="tok-$secret" run 0 --url "$url/" --meter OT00000042 --since 2026-03-03
grep -qx "$url: 250 entries and 250 treatments sent" "$dir/out$n" || fail "token: $(cat "$dir/out$n")"
[ "$(state '(d["refused"], len(d["entries"]))')" = "(0, 250)" ] || fail "token: $(state "$brief")"

# the secret nowhere: no output, not the history's file; the hash only in
# what went to the site's socket
for f in "$dir"/out* "$dir"/err* "$db"*; do
    if grep -qF -e "$secret" -e "$hash" "$f"; then fail "the secret or its hash in $f"; fi
done
if [ -s "$dir/trace" ]; then
    grep -qF "$secret" "$dir/trace" && fail "the secret written: $(grep -F "$secret" "$dir/trace" | cut -c1-200)"
    grep -qF "api-secret: $hash" "$dir/trace" || fail "no header of the hash in the trace"
    grep -F "$hash" "$dir/trace" | grep -vq '<TCP' && fail "the hash written elsewhere than to the socket"
fi
echo "PASS"
