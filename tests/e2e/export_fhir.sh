#!/usr/bin/env bash
# glytab-history export --fhir and glytab-export --fhir against the core
# FHIR R4 definitions that the npm package fhir ships (its validator, on a
# Bundle of a mg/dL meter with a HIGH, a Profile in mmol/L with events, a
# HIGH, insulin, bolus and carbohydrate records, and a Profile in mg/dL
# with insulin and carbohydrates), then what the validator does not look
# at: every entry a conditional create on its own identifier, every
# reference a fullUrl of the Bundle, the units' LOINC and UCUM codes, a
# HIGH as "> 600 mg/dL" or "> 33.3 mmol/L" as its meter showed it, the
# doses as MedicationAdministrations in [IU], the carbohydrates in g, the
# same identifiers from the dump files as from the history, whatever the
# order of the downloads.
# Status 77 (skipped) only when npm cannot fetch the package.
set -uo pipefail
build="$(cd "$1" && pwd)"
src="$(cd "$(dirname "$0")/../.." && pwd)"
fix="$src/tests/fixtures/export"
hist="$build/glytab-history"
exp="$build/glytab-export"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
source "$src/tests/e2e/lib/home.bash"
own_home "$dir/own"
fail() { echo "FAIL: $*"; exit 1; }
command -v jq >/dev/null || fail "jq is missing (tools/deps.sh installs it)"
command -v node >/dev/null || { echo "SKIP: no node"; exit 77; }

# The validator: tools/deps.sh --tests installs it in tools/node; else it
# is fetched once into the build folder.
mods="$src/tools/node/node_modules"
if [ ! -d "$mods/fhir" ]; then
    mods="$build/fhir-validator/node_modules"
    if [ ! -d "$mods/fhir" ]; then
        command -v npm >/dev/null || { echo "SKIP: no npm"; exit 77; }
        mkdir -p "$build/fhir-validator.$$"
        npm install --no-save --no-audit --no-fund --silent --prefix "$build/fhir-validator.$$" \
            fhir@4.12.0 >/dev/null 2>"$dir/npm.err" \
            || { cat "$dir/npm.err"; rm -rf "$build/fhir-validator.$$"; echo "SKIP: npm install fhir failed"; exit 77; }
        # into place in one step: another test may be reading it
        mv -T "$build/fhir-validator.$$" "$build/fhir-validator" 2>/dev/null || rm -rf "$build/fhir-validator.$$"
    fi
fi

validate() {   # bundle-file: valid, and no message worse than a code the package has no value set for
    NODE_PATH="$mods" node -e '
        const { Fhir } = require("fhir");
        const b = JSON.parse(require("fs").readFileSync(process.argv[1]));
        const r = new Fhir().validate(b, { errorOnUnexpected: true });
        const bad = r.messages.filter(m => m.severity === "error" || m.severity === "fatal" ||
            (m.severity === "warning" && !/not found in value set/.test(m.message)));
        if (!r.valid || bad.length) { console.log(JSON.stringify(bad.slice(0, 5))); process.exit(1); }' "$1" \
        || fail "$1: not a valid FHIR R4 resource"
}

db="$dir/h.db"
dumps=(ot_mdy_ampm pr_dmy_24_mmol pr_mdy_ampm_mgdl)
"$hist" --db "$db" import "$fix/ot_mdy_ampm.dmp" "$fix/pr_dmy_24_mmol.dmp" "$fix/pr_mdy_ampm_mgdl.dmp" \
    >/dev/null 2>"$dir/import.err"
[ $? -le 1 ] || fail "import: $(cat "$dir/import.err")"
"$hist" --db "$db" export --fhir "$dir/h.json" --tz Europe/Paris --patient "Ann Example" \
    --born 1950-02-03 --id A-1 2>"$dir/h.err" || fail "export --fhir: status $?: $(cat "$dir/h.err")"
validate "$dir/h.json"
[ "$(cat "$dir/h.err")" = "glytab-history: export: not in the FHIR Bundle: 2 check-solution, 1 check-strip, 1 check-strip-high, 3 meter-error" ] \
    || fail "left-out counts: $(cat "$dir/h.err")"

# a break the validator must see, so that a pass means something
jq '.entry[2].resource.status = 17' "$dir/h.json" >"$dir/broken.json"
if (validate "$dir/broken.json" >/dev/null); then fail "the validator took a broken Bundle"; fi
jq 'del(.entry[] | select(.resource.resourceType == "MedicationAdministration") |
    .resource.medicationCodeableConcept)' "$dir/h.json" >"$dir/broken.json"
if (validate "$dir/broken.json" >/dev/null); then fail "the validator took a dose of nothing"; fi

# the transaction: one Patient, a Device per meter, conditional creates on
# the resource's own identifier, references only to the Bundle's fullUrls
jq -e '.resourceType == "Bundle" and .type == "transaction"
    and ([.entry[].resource.resourceType] | group_by(.) | map([.[0], length])) ==
        [["Device", 3], ["MedicationAdministration", 5], ["Observation", 11], ["Patient", 1]]
    and all(.entry[]; .request.method == "POST" and .request.url == .resource.resourceType
        and .request.ifNoneExist == "identifier=\(.resource.identifier[0].system)|\(.resource.identifier[0].value)")
    and ([.entry[].fullUrl] as $urls | all(.entry[].resource | select(.resourceType == "Observation");
        (.subject.reference as $s | $urls | index($s)) and (.device.reference as $d | $urls | index($d))))
    and ([.entry[].fullUrl] as $urls | all(.entry[].resource | select(.resourceType == "MedicationAdministration");
        .subject.reference as $s | $urls | index($s)))
    and ([.entry[].resource.identifier[0].value] | length == (unique | length))
    and (.entry[0].resource | .birthDate == "1950-02-03" and .name[0].text == "Ann Example")' \
    "$dir/h.json" >/dev/null || fail "the Bundle's entries"
obs='[.entry[].resource | select(.resourceType == "Observation") |
     [.code.coding[0].code, .valueQuantity.comparator, .valueQuantity.value, .valueQuantity.code,
      .effectiveDateTime, (.component[0].valueCodeableConcept.text // "")]]'
want='[["41653-7",">",600,"mg/dL","1996-03-03T12:14:00+01:00",""],["41653-7",null,45,"mg/dL","1996-03-04T00:10:00+01:00",""],["41653-7",null,134,"mg/dL","1996-03-05T08:25:00+01:00",""],["14743-9",">",33.3,"mmol/L","1996-03-07T12:00:00+01:00","Other"],["14743-9",null,10.1,"mmol/L","1996-03-29T22:10:00+01:00","Bedtime"],["9059-7",null,45,"g","1996-03-30T08:25:00+01:00","Pre Breakfast"],["14743-9",null,7.4,"mmol/L","1996-03-30T08:25:00+01:00","Pre Breakfast"],["41653-7",null,133,"mg/dL","1996-03-30T08:25:00+01:00","Fasting"],["9059-7",null,120,"g","1996-03-30T12:30:00+01:00","After Noon Meal"],["41653-7",null,99,"mg/dL","1999-12-31T23:59:00+01:00",""],["41653-7",null,100,"mg/dL","2000-01-01T00:00:00+01:00",""]]'
got="$(jq -c "$obs" "$dir/h.json")"
[ "$got" = "$want" ] || fail "the Observations: $got"
jq -e '([.entry[].resource | select(.resourceType == "Observation") |
        [.category[0].coding[0].code, .code.coding[0].code]] | unique ==
        [["laboratory", "14743-9"], ["laboratory", "41653-7"], ["social-history", "9059-7"]])
    and ([.entry[].resource | select(.resourceType == "Observation" or .resourceType ==
        "MedicationAdministration") | .valueQuantity.system // .dosage.dose.system] | unique ==
        ["http://unitsofmeasure.org"])' \
    "$dir/h.json" >/dev/null || fail "category or UCUM"
# the doses: what the meter calls the insulin, as text, in international units
doses='[.entry[].resource | select(.resourceType == "MedicationAdministration") |
       [.status, .medicationCodeableConcept.text, .dosage.dose.value, .dosage.dose.code,
        .effectiveDateTime, (.note[0].text // "")]]'
want='[["completed","Insulin (type 13)",20,"[IU]","1996-03-29T22:10:00+01:00",""],["completed","Insulin (Bolus)",2.5,"[IU]","1996-03-30T08:25:00+01:00","Profile event: Pre Breakfast"],["completed","Insulin (Reg.)",12,"[IU]","1996-03-30T08:25:00+01:00",""],["completed","Insulin (70/30)",10,"[IU]","1996-03-30T08:25:00+01:00",""],["completed","Insulin (Bolus)",4,"[IU]","1996-03-30T08:25:00+01:00","Profile event: Fasting"]]'
got="$(jq -c "$doses" "$dir/h.json")"
[ "$got" = "$want" ] || fail "the doses: $got"

# the same readings from the dump files, and from a history that took them
# the other way round: the same identifiers
ids() { jq -c '[.entry[].resource | select(.resourceType == "Observation" or .resourceType ==
    "MedicationAdministration") | .identifier[0].value] | sort' "$@"; }
"$hist" --db "$dir/r.db" import "$fix/pr_mdy_ampm_mgdl.dmp" "$fix/pr_dmy_24_mmol.dmp" "$fix/ot_mdy_ampm.dmp" >/dev/null 2>&1
"$hist" --db "$dir/r.db" export --fhir "$dir/r.json" --tz UTC0 2>/dev/null || fail "second history"
validate "$dir/r.json"
[ "$(ids "$dir/r.json")" = "$(ids "$dir/h.json")" ] || fail "another history, other identifiers"
for f in "${dumps[@]}"; do
    "$exp" --fhir "$dir/$f.json" "$fix/$f.dmp" 2>/dev/null
    [ $? -le 1 ] || fail "glytab-export --fhir $f"
    validate "$dir/$f.json"
done
[ "$(jq -s -c '[.[].entry[].resource | select(.resourceType == "Observation" or .resourceType ==
      "MedicationAdministration") | .identifier[0].value] | sort' \
      "$dir/ot_mdy_ampm.json" "$dir/pr_dmy_24_mmol.json" "$dir/pr_mdy_ampm_mgdl.json")" = "$(ids "$dir/h.json")" ] \
    || fail "the dump files give other identifiers"
echo PASS
