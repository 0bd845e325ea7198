#!/usr/bin/env bash
# glytab-export --xlsx and glytab-history export --xlsx read back by two
# spreadsheets (gnumeric's ssconvert and LibreOffice), under C.UTF-8 and a
# German locale: every local_time is a date cell of the record's own date
# and time, the values are numbers (a decimal comma under de_DE, where text
# would keep its point), the other fields text exactly as the CSV has them
# (a serial that looks like a formula stays text), empty fields empty
# cells; the header row bold and frozen, no column narrower than its text.
set -euo pipefail
source "$(dirname "$0")/lib/e2e.bash"
e2e_init "$1" export-xlsx
dir="$E2E_DIR"
exp="$E2E_BUILD/glytab-export"
hist="$E2E_BUILD/glytab-history"
fix="$(cd "$(dirname "$0")/../fixtures/export" && pwd)"
for t in ssconvert soffice localedef python3; do
    command -v "$t" >/dev/null || e2e_fail "$t is missing (tools/deps.sh installs it)"
done

# LibreOffice runs in its own session, so that every process it starts
# goes with it on every way out.
lo_pid=""
lo_stop() {
    [ -n "$lo_pid" ] && kill -- "-$lo_pid" 2>/dev/null || true
    lo_pid=""
}
trap 'lo_stop; e2e_cleanup' EXIT

# The German locale, made in the test's own folder.
mkdir -p "$dir/loc"
localedef -i de_DE -f UTF-8 "$dir/loc/de_DE.UTF-8" > "$dir/localedef.log" 2>&1 \
    || { cat "$dir/localedef.log"; e2e_fail "localedef de_DE.UTF-8"; }
export LOCPATH="$dir/loc"
[ "$(LC_ALL=de_DE.UTF-8 locale decimal_point 2>/dev/null)" = , ] || e2e_fail "de_DE.UTF-8 is not in use"

# One dump a sheet with glytab-export, the CSV beside it for reference;
# then the meters of all of them in one sheet from the history.
names="ot_dmy_24_mmol pr_dmy_24_mmol pr_mdy_ampm_mgdl odd_serial"
for n in $names; do
    "$exp" --tz Europe/Berlin "$fix/$n.dmp" > "$dir/$n.csv" || e2e_fail "$n: CSV status $?"
    out="$("$exp" --tz Europe/Berlin --xlsx "$dir/$n.xlsx" "$fix/$n.dmp" 2>&1)" \
        || e2e_fail "$n: --xlsx status $?: $out"
    [ -z "$out" ] || e2e_fail "$n: --xlsx wrote to the terminal: $out"
    [ -s "$dir/$n.xlsx" ] || e2e_fail "$n: no .xlsx"
done
h=(--db "$dir/h.sqlite")
"$hist" "${h[@]}" import --tz Europe/Berlin $(for n in $names; do echo "$fix/$n.dmp"; done) \
    > "$dir/import.log" 2>&1 || { cat "$dir/import.log"; e2e_fail "history import"; }
"$hist" "${h[@]}" export --csv --tz Europe/Berlin > "$dir/history.csv" || e2e_fail "history CSV"
out="$("$hist" "${h[@]}" export --xlsx "$dir/history.xlsx" --tz Europe/Berlin 2>&1)" \
    || e2e_fail "history --xlsx status $?: $out"
[ -z "$out" ] || e2e_fail "history --xlsx wrote to the terminal: $out"
out="$("$hist" "${h[@]}" export --csv --xlsx "$dir/no.xlsx" 2>&1)" && e2e_fail "--csv with --xlsx"
[ "$out" = "glytab-history: export: give one of --csv, --json and --xlsx
Try 'glytab-history --help'" ] \
    || e2e_fail "--csv with --xlsx said: $out"
[ ! -e "$dir/no.xlsx" ] || e2e_fail "--csv with --xlsx wrote a file"
names="$names history"

# Each workbook as the spreadsheets show it (the cells' own formats), in
# both locales; gnumeric's own file once, for the cells' types and values.
# LibreOffice's CSV: comma, double quote, UTF-8, from line 1, the cells as
# shown (their number formats).
lo_csv=44,34,76,1,,0,false,true,true
for loc in C.UTF-8 de_DE.UTF-8; do
    mkdir -p "$dir/$loc/gn" "$dir/$loc/lo"
    for n in $names; do
        LC_ALL=$loc LANG=$loc ssconvert -O format=preserve \
            --export-type=Gnumeric_stf:stf_assistant \
            "$dir/$n.xlsx" "$dir/$loc/gn/$n.csv" > "$dir/ssconvert.log" 2>&1 \
            || { cat "$dir/ssconvert.log"; e2e_fail "$loc: ssconvert $n"; }
    done
    LC_ALL=$loc LANG=$loc setsid soffice -env:UserInstallation="file://$dir/lo-profile" \
        --headless --convert-to "csv:Text - txt - csv (StarCalc):$lo_csv" --outdir "$dir/$loc/lo" \
        $(for n in $names; do echo "$dir/$n.xlsx"; done) > "$dir/soffice.log" 2>&1 &
    lo_pid=$!
    wait "$lo_pid" || { cat "$dir/soffice.log"; e2e_fail "$loc: soffice status"; }
    lo_stop
done
for n in $names; do
    ssconvert "$dir/$n.xlsx" "$dir/$n.gnumeric" > "$dir/ssconvert.log" 2>&1 \
        || { cat "$dir/ssconvert.log"; e2e_fail "ssconvert $n to .gnumeric"; }
done

python3 - "$dir" $names <<'PY' || e2e_fail "a spreadsheet read something else"
import csv, datetime, gzip, re, sys, xml.etree.ElementTree as ET
d, names = sys.argv[1], sys.argv[2:]
G = "{http://www.gnumeric.org/v10.dtd}"
NUMBERS = ("mg_dl", "mmol_l", "units", "grams", "event")
base = datetime.datetime(1899, 12, 30)

def rows(path):
    return list(csv.reader(open(path, newline="", encoding="utf-8")))

for n in names:
    want = rows("%s/%s.csv" % (d, n))
    head = want[0]
    col = {name: i for i, name in enumerate(head)}
    # The CSV's guard against formulas is its own: the cell holds the serial.
    for r in want[1:]:
        s = r[col["serial"]]
        if s[:2] in ("'=", "'+", "'-", "'@"):
            r[col["serial"]] = s[1:]
    assert len(want) > 1, n

    # Types and values, as gnumeric holds them.
    root = ET.parse(gzip.open("%s/%s.gnumeric" % (d, n))).getroot()
    cells = {(int(c.get("Row")), int(c.get("Col"))): (c.get("ValueType"), c.text)
             for c in root.iter(G + "Cell")}
    for r, row in enumerate(want):
        for c, text in enumerate(row):
            got = cells.get((r, c))
            if text == "":
                assert got is None, (n, r, head[c], got)
            elif r and head[c] == "local_time":
                assert got[0] == "40", (n, r, "local_time is no number", got)
                t = base + datetime.timedelta(days=float(got[1]))
                t = t.replace(microsecond=0) + datetime.timedelta(seconds=round(t.microsecond / 1e6))
                assert t.strftime("%Y-%m-%d %H:%M:%S") == text, (n, r, t, text)
            elif r and head[c] in NUMBERS:
                assert got[0] == "40" and float(got[1]) == float(text), (n, r, head[c], got, text)
            else:
                assert got == ("60", text), (n, r, head[c], got, text)
    assert len(cells) == sum(1 for row in want for t in row if t), (n, "cells besides the CSV's")

    # Bold header, frozen, widths (points) no narrower than the longest text.
    bold = [s for s in root.iter(G + "StyleRegion")
            if s.find(".//" + G + "Font").get("Bold") == "1"]
    assert bold and all(s.get("startRow") == s.get("endRow") == "0" for s in bold), n
    assert any(int(s.get("startCol")) == 0 and int(s.get("endCol")) >= len(head) - 1
               for s in bold), (n, "header not bold")
    fp = root.find(".//" + G + "FreezePanes")
    assert fp is not None and fp.get("UnfrozenTopLeft") == "A2", (n, "header not frozen")
    width = {}
    for ci in root.iter(G + "ColInfo"):
        for k in range(int(ci.get("Count", "1"))):
            width[int(ci.get("No")) + k] = float(ci.get("Unit"))
    for c in range(len(head)):
        longest = max(len(row[c]) for row in want)
        assert width.get(c, 0) >= 5.25 * longest, (n, head[c], width.get(c), longest)

    # What the two spreadsheets show: the CSV itself, numbers with a
    # decimal comma under de_DE (text such as "Reg." keeps its point).
    for loc in ("C.UTF-8", "de_DE.UTF-8"):
        shown = [[t.replace(".", ",") if loc.startswith("de") and r and head[c] in NUMBERS else t
                  for c, t in enumerate(row)] for r, row in enumerate(want)]
        for app in ("gn", "lo"):
            got = rows("%s/%s/%s/%s.csv" % (d, loc, app, n))
            got = [row + [""] * (len(head) - len(row)) for row in got]
            assert got == shown, (n, loc, app, [(a, b) for a, b in zip(got, shown) if a != b][:3])
    print("checked", n)
if not any("," in t for n in names for row in rows("%s/de_DE.UTF-8/lo/%s.csv" % (d, n))
           for t in row[4:5]):
    raise SystemExit("no mmol/L with a decimal comma under de_DE")
PY
e2e_pass
