#!/usr/bin/env bash
# Readings downloaded by glytab from the simulated meters (a One Touch II
# set to D.M.Y, 24-hour and mmol/L; a Profile set to M.D.Y, AM/PM and
# mg/dL), written as raw dump files, exported with glytab-export and
# opened by a real spreadsheet importer (gnumeric's ssconvert): every
# local_time cell is the reading's own date and time, days of 12 and less
# included, date_time stays the exact ISO text, and the values are numbers.
set -euo pipefail
source "$(dirname "$0")/lib/e2e.bash"
e2e_init "$1" export-sheet
command -v ssconvert >/dev/null || e2e_fail "ssconvert is missing (tools/deps.sh installs gnumeric)"
exp="$E2E_BUILD/glytab-export"

cat > "$E2E_DIR/readings.txt" <<'R'
1996-03-01 07:05 glucose 95 1
1996-03-02 12:30 glucose 180 4
1996-03-05 08:25 glucose 134 1
1996-03-05 08:25 insulin 12 0
1996-03-05 08:25 bolus 2.5 1
1996-03-05 08:25 carb 045 1
1996-03-07 21:40 control 112
1996-03-09 06:00 strip 130
1996-03-10 23:59 error 143
1996-03-11 00:10 glucose HIGH 8
1996-03-12 13:05 glucose 41 9
1996-03-13 09:15 glucose 77 2
1996-03-25 18:53 glucose 117 6
R

# Downloads the readings into $E2E_DIR/$1 with the dump menu's key F.
download() {
    local file="$1" n="$2"
    shift 2
    e2e_sim_start --readings "$E2E_DIR/readings.txt" "$@"
    e2e_start
    e2e_wait_for "Z - Zero the meter datalog"
    e2e_dump_to_file
    e2e_keys C-u
    e2e_type "$file"
    e2e_keys Enter
    e2e_wait_for "F - dump $n records to File" 30
    e2e_keys Escape
    e2e_wait_for "D - Dump memory"
    e2e_keys Escape
    [ "$(e2e_status)" = 0 ] || e2e_fail "glytab's status"
    e2e_sim_stop
    [ -s "$E2E_DIR/$file" ] || e2e_fail "no $file"
}

download ot.dmp 10 --model onetouch --date dmy --time 24 --units mmol
grep -q '"11/03/96","00:10:00   "' "$E2E_DIR/ot.dmp" || e2e_fail "the One Touch II dump is not D.M.Y, 24-hour"
download pr.dmp 13 --model profile --date mdy --time ampm --units mgdl
grep -q '"03/11/96","12:10:00 AM"' "$E2E_DIR/pr.dmp" || e2e_fail "the Profile dump is not M.D.Y, AM/PM"

for m in ot pr; do
    "$exp" --tz Europe/Berlin "$E2E_DIR/$m.dmp" > "$E2E_DIR/$m.csv" || e2e_fail "$m: export status $?"
    (cd "$E2E_DIR" && ssconvert "$m.csv" "$m.gnumeric" > ssconvert.log 2>&1) \
        || { cat "$E2E_DIR/ssconvert.log"; e2e_fail "$m: ssconvert"; }
done

python3 - "$E2E_DIR" <<'PY' || e2e_fail "the spreadsheet read something else"
import csv, datetime, gzip, sys, xml.etree.ElementTree as ET
d = sys.argv[1]
ns = {"gnm": "http://www.gnumeric.org/v10.dtd"}
base = datetime.datetime(1899, 12, 30)
want = {}
for line in open(d + "/readings.txt"):
    day, hm, kind = line.split()[:3]
    value = line.split()[3] if len(line.split()) > 3 else ""
    want.setdefault(day + " " + hm + ":00", []).append((kind, value))

kinds = {"glucose": "glucose", "control": "check-solution", "strip": "check-strip",
         "error": "meter-error", "insulin": "insulin", "bolus": "bolus", "carb": "carbohydrate"}
for m, count in (("ot", 10), ("pr", 13)):
    rows = list(csv.reader(open("%s/%s.csv" % (d, m), newline="")))
    cells = {}
    for c in ET.parse(gzip.open("%s/%s.gnumeric" % (d, m))).getroot().iter("{%s}Cell" % ns["gnm"]):
        cells[int(c.get("Row")), int(c.get("Col"))] = (c.get("ValueType"), c.text)
    head = rows[0]
    col = {name: i for i, name in enumerate(head)}
    assert len(rows) == count + 1, (m, len(rows))
    for r, row in enumerate(rows[1:], 1):
        local = row[col["local_time"]]
        vt, v = cells[r, col["local_time"]]
        assert vt == "40", (m, r, "local_time not a number", vt, v)
        sheet = base + datetime.timedelta(days=float(v))
        sheet = sheet.replace(microsecond=0) + datetime.timedelta(seconds=round(sheet.microsecond / 1e6))
        assert sheet.strftime("%Y-%m-%d %H:%M:%S") == local, (m, r, sheet, local)
        assert local in want, (m, r, local, "is no reading's date")
        # The ISO text stays text, exactly as written.
        assert cells[r, col["date_time"]] == ("60", row[col["date_time"]]), (m, r)
        assert row[col["date_time"]].startswith(local.replace(" ", "T")), (m, r)
        kind = row[col["kind"]]
        want_kinds = [kinds.get(k, k) if val != "HIGH" else "high" for k, val in want[local]]
        assert kind in want_kinds, (m, r, kind, want_kinds)
        for name in ("mg_dl", "mmol_l", "units", "grams", "event"):
            text = row[col[name]]
            if text:
                assert cells[r, col[name]][0] == "40" and float(cells[r, col[name]][1]) == float(text), \
                    (m, r, name, text, cells[r, col[name]])
        if kind == "glucose" and m == "pr":
            assert row[col["mg_dl"]] == [val for k, val in want[local] if k == "glucose"][0], (m, r)
print("checked", m)
PY
e2e_pass
