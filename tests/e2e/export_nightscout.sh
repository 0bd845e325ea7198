#!/usr/bin/env bash
# glytab-export --json against Nightscout's own API description (the
# swagger.json of the nightscout package on the npm registry, fetched with
# npm pack, not installed): the entries and treatments as its POST bodies,
# the field names and types with jq, dateString and date the same instant
# for JavaScript's Date(), no two records on one of Nightscout's upsert
# keys, and the offsets on the days the clocks change.
# Status 77 (skipped) only when npm cannot fetch the package.
set -uo pipefail
build="$(cd "$1" && pwd)"
src="$(cd "$(dirname "$0")/../.." && pwd)"
fix="$src/tests/fixtures/export"
exp="$build/glytab-export"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
source "$src/tests/e2e/lib/home.bash"
own_home "$dir/own"
fail() { echo "FAIL: $*"; exit 1; }
command -v jq >/dev/null || fail "jq is missing (tools/deps.sh installs it)"

# The API description, kept in the build folder once fetched.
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

check_doc() {   # json-file
    python3 "$src/tests/e2e/lib/oaschema.py" "$api" post /entries "$1" entries || fail "$1: entries"
    python3 "$src/tests/e2e/lib/oaschema.py" "$api" post /treatments "$1" treatments || fail "$1: treatments"
    jq -e '(keys == ["entries", "treatments"])
        and all(.entries[]; keys == ["date", "dateString", "device", "mbg", "type"]
            and .type == "mbg" and (.mbg | type) == "number" and .mbg == (.mbg | floor)
            and (.date | type) == "number" and (.dateString | type) == "string"
            and (.device | test("^(One Touch 2|Profile)( .+)?$")))
        and all(.treatments[]; (.created_at | type) == "string"
            and ((.eventType == "BG Check" and (.glucose | type) == "string"
                  and .glucoseType == "Finger" and (.units == "mg/dl" or .units == "mmol")
                  and (.enteredBy | test("^glytab-export (One Touch 2|Profile)( .+)?$")))
              or (.enteredBy == "glytab-export" and .eventType != "BG Check"
            and ((.eventType == "Correction Bolus" and (.insulin | type) == "number"
                  and (.notes | type) == "string" and (has("carbs") | not))
              or (.eventType == "Note" and (.notes | type) == "string"
                  and (has("insulin") | not) and (has("carbs") | not))
              or (.eventType == "Carb Correction" and (.carbs | type) == "number"
                  and (has("insulin") | not))))))' "$1" >/dev/null || fail "$1: fields"
    # Nightscout keeps one entry per date and type, one treatment per
    # created_at (the instant) and eventType: every record must have its own.
    python3 - "$1" <<'PY' || fail "$1: records that share an upsert key"
import datetime, json, sys
d = json.load(open(sys.argv[1]))
keys = {(e["date"], e["type"]) for e in d["entries"]}
assert len(keys) == len(d["entries"]), d["entries"]
keys = {(datetime.datetime.fromisoformat(t["created_at"]).timestamp(), t["eventType"])
        for t in d["treatments"]}
assert len(keys) == len(d["treatments"]), d["treatments"]
PY
    # dateString and date name the same instant, for Python and for JavaScript.
    python3 - "$1" <<'PY' || fail "$1: dateString and date differ"
import datetime, json, sys
for e in json.load(open(sys.argv[1]))["entries"]:
    t = datetime.datetime.fromisoformat(e["dateString"]).timestamp() * 1000
    assert t == e["date"], e
PY
    if command -v node >/dev/null; then
        node -e 'const d = JSON.parse(require("fs").readFileSync(process.argv[1]));
            for (const e of d.entries) if (new Date(e.dateString).getTime() !== e.date) process.exit(1);
            for (const t of d.treatments) if (isNaN(new Date(t.created_at).getTime())) process.exit(1);' "$1" \
            || fail "$1: JavaScript's Date() reads another time"
    fi
}

for f in ot_mdy_ampm ot_dmy_24_mmol pr_dmy_24_mmol pr_mdy_ampm_mgdl one_minute; do
    "$exp" --json --tz Europe/Paris "$fix/$f.dmp" > "$dir/$f.json" 2>"$dir/$f.err" || fail "$f: status $?"
    check_doc "$dir/$f.json"
done
# The three kinds of treatment and the Profile's insulin type in the notes;
# Regular and the bolus of one minute a second apart.
[ "$(jq -c '[.treatments[] | select(.eventType != "BG Check") | [.eventType, .created_at, .insulin, .carbs, .notes]]' "$dir/pr_dmy_24_mmol.json")" = \
  '[["Correction Bolus","1996-03-30T08:25:01+01:00",12,null,"Reg."],["Correction Bolus","1996-03-30T08:25:00+01:00",2.5,null,"Bolus"],["Carb Correction","1996-03-30T08:25:00+01:00",null,45,null],["Note","1996-03-29T22:10:00+01:00",null,null,"type 13 20 U"]]' ] \
    || fail "treatments: $(jq -c .treatments "$dir/pr_dmy_24_mmol.json")"
# mmol/L readings go to Nightscout in mg/dL as entries, as shown as BG Checks.
[ "$(jq -c '[.entries[].mbg]' "$dir/ot_dmy_24_mmol.json")" = '[133,40]' ] || fail "mbg from mmol/L"
[ "$(jq -c '[.treatments[] | [.glucose, .units]]' "$dir/ot_dmy_24_mmol.json")" = '[["7.4","mmol"],["2.2","mmol"]]' ] \
    || fail "BG Checks in mmol/L: $(jq -c .treatments "$dir/ot_dmy_24_mmol.json")"
grep -qx 'glytab-export: .*ot_mdy_ampm.dmp: not in the JSON: 1 check-solution, 1 check-strip, 1 check-strip-high, 2 meter-error, 1 high' \
    "$dir/ot_mdy_ampm.err" || fail "left-out counts: $(cat "$dir/ot_mdy_ampm.err")"

# 01:30 (and the hour after) on the days the clocks change, from --tz and from TZ.
"$exp" --json --tz Europe/Berlin "$fix/dst.dmp" > "$dir/berlin.json" || fail "dst Berlin: status $?"
TZ=America/New_York "$exp" --json "$fix/dst.dmp" > "$dir/ny.json" || fail "dst New York: status $?"
check_doc "$dir/berlin.json"
check_doc "$dir/ny.json"
want_berlin='["1996-03-31T01:30:00+01:00","1996-03-31T03:30:00+02:00","1996-04-07T01:30:00+02:00","1996-04-07T03:30:00+02:00","1996-10-27T01:30:00+02:00","1996-10-27T02:30:00+02:00","1996-10-27T03:30:00+01:00"]'
want_ny='["1996-03-31T01:30:00-05:00","1996-03-31T03:30:00-05:00","1996-04-07T01:30:00-05:00","1996-04-07T03:30:00-04:00","1996-10-27T01:30:00-04:00","1996-10-27T02:30:00-05:00","1996-10-27T03:30:00-05:00"]'
[ "$(jq -c '[.entries[].dateString]' "$dir/berlin.json")" = "$want_berlin" ] \
    || fail "Berlin: $(jq -c '[.entries[].dateString]' "$dir/berlin.json")"
[ "$(jq -c '[.entries[].dateString]' "$dir/ny.json")" = "$want_ny" ] \
    || fail "New York: $(jq -c '[.entries[].dateString]' "$dir/ny.json")"
# --tz wins over TZ.
[ "$(TZ=America/New_York "$exp" --json --tz Europe/Berlin "$fix/dst.dmp" | jq -c '[.entries[].dateString]')" = "$want_berlin" ] \
    || fail "--tz does not win over TZ"
# Output that cannot be written is no success.
"$exp" --json "$fix/dst.dmp" > /dev/full 2>/dev/null
st=$?
[ "$st" = 2 ] || fail "writing to a full disk: status $st"
echo PASS
