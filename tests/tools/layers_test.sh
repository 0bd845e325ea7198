#!/usr/bin/env bash
# tools/layers.sh over small trees: each case names its files and what each
# includes, the status the check must end with and a line it must print.
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fails=0

# case: name, status, expected line ("" for none), then file=include,include
check() {
    local name="$1"
    mkdir -p "$work/$name"
    run_case "$work/$name" "$work/$name" "$@"
}

# The same over a tree of src/ (the files' paths start src/) and apps/, with
# the pending list's lines (";" between them) after the expected line.
check_apps() {
    local name="$1" want="$2" line="$3" pending="$4"
    shift 4
    local tree="$work/$name"
    mkdir -p "$tree/src" "$tree/tools"
    tr ';' '\n' <<<"$pending" >"$tree/tools/layers-apps-pending.txt"
    run_case "$tree/src" "$tree" "$name" "$want" "$line" "$@"
}

run_case() {
    local src="$1" tree="$2" name="$3" want="$4" line="$5"
    shift 5
    { echo "platform: p"; echo "base: b"; echo "ui serial: u"; } >"$src/floors.txt"
    local spec file incs
    for spec in "$@"; do
        file="${spec%%=*}"
        incs="${spec#*=}"
        mkdir -p "$tree/$(dirname "$file")"
        : >"$tree/$file"
        [ -n "$incs" ] && tr ',' '\n' <<<"$incs" | sed 's/.*/#include "&"/' >"$tree/$file"
    done
    local out status
    out="$(bash "$root/tools/layers.sh" --report "$src" 2>&1)"
    status=$?
    if [ "$status" != "$want" ] || { [ -n "$line" ] && ! grep -qF -- "$line" <<<"$out"; }; then
        echo "FAIL $name: status $status (want $want), output:"
        sed 's/^/    /' <<<"$out"
        fails=$((fails + 1))
    fi
}

check clean 0 "circles across folders: 0" \
    platform/pc.cpp=platform/pc.h base/a.cpp=base/a.h,platform/pc.h \
    ui/s.cpp=serial/c.h,base/a.h serial/c.cpp=base/a.h
check upward 1 "base/a.cpp includes ui/s.h, a floor above" \
    base/a.cpp=ui/s.h ui/s.h=
check upward_counted 1 "  base -> ui" base/a.cpp=ui/s.h ui/s.h=
check same_floor_circle 1 "circle of serial/ ui/" ui/s.cpp=serial/c.h serial/c.cpp=ui/s.h
check subfolder_one_way 0 "folder arrows upward: 0" \
    platform/console/con.cpp=platform/clock.h,platform/console/raw.h \
    platform/console/raw.cpp= platform/clock.cpp= platform/vga/fb.cpp=platform/console/con.h
check subfolder_circle 1 "circle of platform/console/ platform/vga/" \
    platform/console/con.cpp=platform/vga/fb.h platform/vga/fb.cpp=platform/console/con.h
check parent_circle 1 "circle of files across folders: platform/pc platform/uart/uart" \
    platform/pc.cpp=platform/uart/uart.h platform/uart/uart.cpp=platform/pc.h
check hall_and_room 0 "" \
    platform/pc.cpp=platform/uart/uart.h platform/uart/uart.cpp=platform/ports.h platform/ports.cpp=
check three_folder_circle 1 "circle of platform/a/ platform/b/ platform/c/" \
    platform/a/x.cpp=platform/b/y.h platform/b/y.cpp=platform/c/z.h platform/c/z.cpp=platform/a/x.h
check beside_include 1 "circle of platform/console/ platform/vga/" \
    platform/console/con.cpp=raw.h platform/console/raw.h=platform/vga/fb.h \
    platform/vga/fb.cpp=platform/console/con.h
check unlisted_folder 1 "extra/ is on no floor of the table" extra/e.cpp=

# An app includes src/ and its own folder (by its path from apps/, beside
# the file, or from its own folder); another app's folder only where the
# pending list names that very include; the simulated meter nothing of src/.
check_apps apps_clean 0 "app includes of other apps pending: 0" "" \
    src/base/a.h= apps/report/input.cpp=base/a.h,report/input.h,stats.h \
    apps/report/input.h= apps/report/stats.h= \
    apps/metersim/server/serve.cpp=engine/sim.h,serve.h apps/metersim/server/serve.h= \
    apps/metersim/engine/sim.h=
check_apps cross_app 1 "apps/report/input.cpp includes export/load.h, another app's folder" "" \
    apps/report/input.cpp=export/load.h apps/export/load.h=
check_apps cross_app_pending 0 "  apps/report/input.cpp includes export/load.h" \
    "# waiting;apps/report/input.cpp includes export/load.h" \
    apps/report/input.cpp=export/load.h apps/export/load.h=
check_apps cross_app_new_beside_pending 1 \
    "apps/report/run.cpp includes export/load.h, another app's folder" \
    "apps/report/input.cpp includes export/load.h" \
    apps/report/input.cpp=export/load.h apps/report/run.cpp=export/load.h apps/export/load.h=
check_apps cross_app_in_subfolder 1 "apps/metersim/server/s.cpp includes report/r.h, another app's folder" "" \
    apps/metersim/server/s.cpp=report/r.h apps/report/r.h=
check_apps cross_app_by_dots 1 "apps/report/input.cpp includes ../export/load.h, another app's folder" "" \
    apps/report/input.cpp=../export/load.h apps/export/load.h=
check_apps outside_src 1 "apps/report/input.cpp includes ../../tests/t.h, outside src/ and its own folder" "" \
    apps/report/input.cpp=../../tests/t.h tests/t.h=
check_apps alone_includes_src 1 \
    "apps/metersim/engine/sim.cpp includes dump/fields.h of src/: metersim/ includes its own folder only" "" \
    src/dump/fields.h= apps/metersim/engine/sim.cpp=dump/fields.h
check_apps pending_gone 0 "(no longer found: apps/report/input.cpp includes export/load.h)" \
    "apps/report/input.cpp includes export/load.h" apps/report/input.cpp=base/a.h src/base/a.h=

# The README's table of the floors is the one the list gives.
table="$(bash "$root/tools/layers.sh" --table)"
if ! python3 -c 'import sys; sys.exit(sys.argv[1] + "\n" not in open(sys.argv[2]).read())' \
    "$table" "$root/README.md"; then
    echo "FAIL readme: the README's table of floors is not the one src/floors.txt gives:"
    sed 's/^/    /' <<<"$table"
    fails=$((fails + 1))
fi

[ "$fails" = 0 ] && echo "layers: all cases hold"
exit $((fails > 0))
