#!/usr/bin/env bash
# glytab-history upload over TLS, to a site on 127.0.0.1 (lib/nsodd.py)
# with certificates from an authority this test makes: a certificate of
# that authority taken with --cacert; the system's authorities alone, a
# certificate of another authority, an expired one and one for another
# name each refused with a message that says so, not tried again, nothing
# marked, and no request on the site's side (the api-secret header goes
# only after the handshake is verified); an unreadable --cacert refused
# before anything is sent.
set -uo pipefail
build="$(cd "$1" && pwd)"
src="$(cd "$(dirname "$0")/../.." && pwd)"
hist="$build/glytab-history"
dir="$(mktemp -d)"
srv=""
trap '[ -n "$srv" ] && kill $srv 2>/dev/null; if [ -n "${KEEP:-}" ]; then echo "kept $dir"; else rm -rf "$dir"; fi' EXIT
fail() { echo "FAIL: $*"; exit 1; }
[ -x "$hist" ] || fail "no glytab-history at $hist"
command -v openssl >/dev/null || fail "no openssl: bash tools/deps.sh --tests"

export TZ=UTC GLYTAB_UPLOAD_WAIT_MS=0
unset NIGHTSCOUT_TOKEN
secret="glytab-tls-Secret-$$"
hash="$(printf %s "$secret" | sha1sum | cut -d' ' -f1)"
export NIGHTSCOUT_API_SECRET="$secret"
db="$dir/h.sqlite"
out="$("$hist" --db "$db" import "$src/tests/fixtures/export/one_minute.dmp" 2>&1)" || fail "import: $out"
items="$("$hist" --db "$db" upload --url https://127.0.0.1 --dry-run | python3 -c '
import json, sys
d = json.load(sys.stdin)
print(len(d["entries"]) + len(d["treatments"]))')"
[ "$items" -gt 0 ] || fail "nothing to send in the fixture"

# The authority, another one, and the site's certificates: right, of the
# other authority, expired in 2020, and for ns.example only.
cd "$dir" || fail "no $dir"
ec=(-newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes)
openssl req -x509 "${ec[@]}" -keyout ca.key -out ca.pem -days 30 -subj "/CN=glytab test authority" \
    2>/dev/null || fail "the authority"
openssl req -x509 "${ec[@]}" -keyout other.key -out other.pem -days 30 -subj "/CN=another authority" \
    2>/dev/null || fail "the other authority"
cert() {   # name authority subjectAltName [startdate enddate]
    openssl req "${ec[@]}" -keyout "$1.key" -out "$1.csr" -subj "/CN=$1" 2>/dev/null || return 1
    printf 'subjectAltName=%s\n' "$3" >"$1.ext"
    if [ $# -gt 3 ]; then
        # only openssl ca sets a certificate's dates in the past
        mkdir -p ca.db && : >ca.db/index && printf '01\n' >ca.db/serial
        printf '[ca]\ndefault_ca=d\n[d]\ndatabase=ca.db/index\nnew_certs_dir=ca.db\nserial=ca.db/serial\ndefault_md=sha256\npolicy=p\n[p]\ncommonName=supplied\n' >ca.cnf
        openssl ca -batch -config ca.cnf -cert "$2.pem" -keyfile "$2.key" -in "$1.csr" -out "$1.pem" \
            -startdate "$4" -enddate "$5" -extfile "$1.ext" -notext 2>/dev/null
    else
        openssl x509 -req -in "$1.csr" -CA "$2.pem" -CAkey "$2.key" -CAcreateserial -out "$1.pem" \
            -days 30 -extfile "$1.ext" 2>/dev/null
    fi
}
cert good ca "IP:127.0.0.1,DNS:localhost" || fail "the site's certificate"
cert stranger other "IP:127.0.0.1,DNS:localhost" || fail "the other authority's certificate"
cert expired ca "IP:127.0.0.1,DNS:localhost" 20200101000000Z 20200201000000Z || fail "the expired one"
cert misnamed ca "DNS:ns.example" || fail "the misnamed one"
openssl verify -CAfile ca.pem good.pem >/dev/null || fail "the certificates do not verify"

start_site() {   # mode certificate
    [ -n "$srv" ] && kill $srv 2>/dev/null && wait $srv 2>/dev/null
    log="$dir/site-$2.log"
    : >"$log"
    exec {fd}< <(python3 "$src/tests/e2e/lib/nsodd.py" "$1" "$log" "$dir/$2.pem" "$dir/$2.key")
    srv=$!
    read -r -t 30 port <&$fd || fail "the site did not start"
}
marked() {
    python3 -c 'import sqlite3, sys
print(sqlite3.connect(sys.argv[1]).execute("SELECT count(*) FROM sent").fetchone()[0])' "$db"
}
n=0
run() {   # expected-status args...
    local want="$1"
    shift
    n=$((n + 1))
    "$hist" --db "$db" upload "$@" >"$dir/out$n" 2>"$dir/err$n"
    local got=$?
    [ "$got" = "$want" ] || fail "upload $*: status $got, not $want: $(cat "$dir/out$n" "$dir/err$n")"
}

# Each refused certificate: the reason in the message, one connection and
# no retry, no request, nothing marked, the hash never on the site's side.
while IFS='|' read -r cert cacert says; do
    start_site ack "$cert"
    args=(--url "https://127.0.0.1:$port")
    [ -n "$cacert" ] && args+=(--cacert "$dir/$cacert")
    run 5 "${args[@]}"
    grep -q "the site's certificate was not accepted, nothing was sent" "$dir/err$n" \
        || fail "$cert: $(cat "$dir/err$n")"
    grep -qF "$says" "$dir/err$n" || fail "$cert: not \"$says\": $(cat "$dir/err$n")"
    grep -q "left for next time" "$dir/err$n" || fail "$cert: $(cat "$dir/err$n")"
    [ "$(grep -c '^connection' "$log")" = 1 ] || fail "$cert: tried again: $(cat "$log")"
    grep -q '^request' "$log" && fail "$cert: a request went to the site: $(cat "$log")"
    grep -qF "$hash" "$log" && fail "$cert: the hash went to the site"
    [ "$(marked)" = 0 ] || fail "$cert: marked $(marked)"
done <<'EOF'
good||unable to get local issuer certificate
stranger|ca.pem|unable to get local issuer certificate
expired|ca.pem|certificate has expired
misnamed|ca.pem|no alternative certificate subject name matches target host name '127.0.0.1'
EOF

# an unreadable --cacert: status 2, before any connection
start_site ack good
run 2 --url "https://127.0.0.1:$port" --cacert "$dir/none.pem"
grep -q -- "--cacert $dir/none.pem: No such file or directory" "$dir/err$n" || fail "no file: $(cat "$dir/err$n")"
[ -s "$log" ] && fail "the missing authority's file connected: $(cat "$log")"

# the site's own authority: everything sent and marked, the api-secret
# header seen by the site (so the log above would have shown it)
run 0 --url "https://127.0.0.1:$port" --cacert "$dir/ca.pem"
grep -qx "https://127.0.0.1:$port: [0-9]* entries and [0-9]* treatments sent" "$dir/out$n" \
    || fail "with --cacert: $(cat "$dir/out$n")"
grep -q '^handshake done' "$log" || fail "no handshake: $(cat "$log")"
grep -qix "api-secret: $hash" <(tr -d '\r' <"$log") || fail "no api-secret header at the site: $(cat "$log")"
[ "$(marked)" = "$items" ] || fail "marked $(marked) of $items"
# localhost, the certificate's other name, verifies too (another site to
# the history: all is sent again)
run 0 --url "https://localhost:$port" --cacert "$dir/ca.pem"
grep -qx "https://localhost:$port: [0-9]* entries and [0-9]* treatments sent" "$dir/out$n" \
    || fail "localhost: $(cat "$dir/out$n")"
echo "PASS"
